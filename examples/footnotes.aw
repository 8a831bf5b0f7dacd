*BEGIN WORDS VERSION=430/320 ENCODING=7BIT
<Applix Words>
<start_styles>
<style "Normal" face:"Times New Roman" size:11 justifyfull postparaspacing:80 >
<style "Footnote" parent "Normal" size:9 postparaspacing:0 >
<end_styles>
<start_flow>
<WP400>
<T "The lighthouse on Lantern Hill was first lit in 1836">
<S_F footnote "lit">
<FV>
<T "1" position:3 >
<E_F>
<T " and has burned every night since, except for two winters in the war.">
<S_F footnote "war">
<FV>
<T "2" position:3 >
<E_F>
<P "Normal">
<T "Its keeper's log runs to forty volumes">
<S_F footnote "log">
<FV>
<T "3" position:3 >
<E_F>
<T ". The footnotes come after the text of the letter, in the order of their \
 references, whatever the order of their bodies in the file.">
<P "Normal">
<section  pagewidth:8500 pageheight:11000 leftmargin:1000 rightmargin:1000 topmargin:1000 bottommargin:1000 >
<end_flow>
<start_footnote "log">
<T "3" position:3 >
<T " Kept in the harbour office; volume 12 was lost in the flood of 1910.">
<P "Footnote">
<end_footnote>
<start_footnote "lit">
<T "1" position:3 >
<T " By the keeper ">
<T "Jean Le Goff" italic >
<T ", on the night of 1 November.">
<P "Footnote">
<end_footnote>
<start_footnote "war">
<T "2" position:3 >
<T " 1940 to 1942. A footnote of two paragraphs: this is the first.">
<P "Footnote">
<T "And this the second, with an accented word: caf^oj.">
<P "Footnote">
<end_footnote>
<end_documents>
*END WORDS
