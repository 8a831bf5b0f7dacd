*BEGIN WORDS VERSION=430/320 ENCODING=7BIT
<Applix Words>
<start_styles>
<style "Normal" face:"Times New Roman" size:11 >
<style "Footnote" parent "Normal" size:9 >
<end_styles>
<start_flow>
<WP400>
<T "Date: ">
<S_F outdated >
<T "date 1">
<FV>
<T "22 December 2025">
<E_F>
<T ", a time: ">
<S_F outdated >
<T "time 1">
<FV>
<T "10:00">
<E_F>
<T ", page ">
<S_F>
<T "page_number">
<FV>
<T "3">
<E_F>
<T " of ">
<S_F fieldtype:19 >
<T "pages">
<FV>
<T "9">
<E_F>
<P "Normal">
<T "A link: ">
<S_F fieldtype:16 >
<T "macro \"WP_HYPERLINK@\" -pass \"#top\" -pass \"harbour.aw\"">
<FV>
<T "the harbour" underline color:"Blue" >
<E_F>
<T ", a folder: ">
<S_F fieldtype:16 >
<T "macro \"WP_HYPERLINK@\" -pass \"\" -pass \"/tmp/\"">
<FV>
<T "tmp">
<E_F>
<T ", an escaped target: ">
<S_F fieldtype:16 >
<T "macro \"WP_HYPERLINK@\" -pass \"a\\\"b\\\\c\" -pass \"\"">
<FV>
<T "quoted">
<E_F>
<T " and a note">
<S_F footnote "n1">
<FV>
<T "1" position:3 >
<E_F>
<T " and another">
<S_F footnote "n2">
<FV>
<T "2" position:3 >
<E_F>
<T ".">
<P "Normal">
<start_eval_value>
<T "never shown">
<P "Normal">
<end_eval_value>
<T "A field start over two lines: ">
<S_F date
 outdated >
<T "date 2">
<FV>
<T "shown">
<E_F>
<P "Normal">
<section  pagewidth:8500 pageheight:11000 >
<end_flow>
<start_footnote "n2">
<T "2" position:3 >
<T " The second note.">
<P "Footnote">
<end_footnote>
<start_footnote "n1">
<T "1" position:3 >
<T " The first note, in two paragraphs.">
<P "Footnote">
<T "Its second paragraph.">
<P "Footnote">
<end_footnote>
<end_documents>
*END WORDS
