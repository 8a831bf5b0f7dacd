*BEGIN WORDS VERSION=430/320 ENCODING=7BIT
<Applix Words>
<start_styles>
<style "Normal" face:"Times New Roman" size:11 >
<end_styles>
<start_flow>
<WP400>
<T "One short paragraph.">
<P "Normal">
<section  pagewidth:8500 pageheight:11000 leftmargin:1000 rightmargin:1000 topmargin:1000 bottommargin:1000 >
<end_flow>
<end_documents>
*END WORDS
