*BEGIN WORDS VERSION=430/320 ENCODING=7BIT
<Applix Words>
<start_styles>
<style "Normal" face:"Times New Roman" size:11 >
<style "Cell" parent "Normal" size:10 >
<style "Boxed" parent "Normal" lb:20:0:Black bb:20:0:Black shading:1:Black:White >
<end_styles>
<start_flow>
<WP400>
<T "Before the table.">
<P "Normal">
<RS>
<T "North">
<P "Cell">
<CE width:2000 lm:100 rm:100 topcellmargin:40 bottomcellmargin:40 >
<T "open">
<P "Cell">
<T "all year">
<P "Cell">
<CE width:3000 bb:20:0:Black shading:3:"Grey 87":White >
<RS>
<T "West">
<P "Boxed">
<CE width:2000 lb:20:0:Black rb:0:0:Black >
<T "closed">
<P "Cell">
<CE width:3000 last >
<T "Between tables.">
<P "Normal">
<RS>
<RS>
<T "A row without cells before this one.">
<P "Cell">
<CE width:-100 last >
<T "After the tables.">
<P "Boxed">
<section  pagewidth:8500 pageheight:11000 >
<end_flow>
*END WORDS
