*BEGIN WORDS VERSION=430/320 ENCODING=7BIT
<Applix Words>
<Globals levelindent:250 >
<color "Black":0:0:0:255>
<color "White":0:0:0:0>
<color "Harbour Blue":200:120:0:30>
<color "Brick":40:200:220:30>
<color "Sand":0:30:90:20>
<start_styles>
<style "Normal" face:"Times New Roman" size:11 justifyleft postparaspacing:80 >
<style "Body" parent "Normal" justifyfull firstindent:250 >
<style "Title" parent "Normal" face:"Helvetica" size:22 bold justifycenter postparaspacing:60 >
<style "Subtitle" parent "Normal" face:"Helvetica" size:12 italic justifycenter postparaspacing:240 >
<style "Date Line" parent "Normal" justifyright postparaspacing:240 >
<style "Heading" parent "Normal" face:"Helvetica" size:14 bold preparaspacing:200 postparaspacing:60 >
<style "Quote" parent "Body" italic leftindent:750 rightindent:750 >
<style "Menu" parent "Normal" leftindent:250 rightindent:250 postparaspacing:20 >
<style "Notice" parent "Normal" leftindent:250 rightindent:250 lb:20:0:"Harbour Blue" tb:20:0:"Harbour Blue" rb:20:0:"Harbour Blue" bb:20:0:"Harbour Blue" shading:2:Sand:White >
<style "Table Text" parent "Normal" size:10 postparaspacing:0 >
<style "Table Heading" parent "Table Text" bold justifycenter >
<style "Signature" parent "Normal" justifyright preparaspacing:120 >
<style "Header" parent "Normal" face:"Helvetica" size:9 justifyright >
<style "Footer" parent "Normal" face:"Helvetica" size:9 justifycenter >
<style "Footnote" parent "Normal" size:9 postparaspacing:0 >
<end_styles>
<start_flow>
<WP400>
<T "Notes from the Harbour Caf^oj">
<P "Title">
<T "A letter to the friends of the North Quay">
<P "Subtitle">
<T "Saint-Malo, ">
<S_F outdated >
<T "date 1">
<FV>
<T "22 December 2025">
<E_F>
<P "Date Line">
<T "Dear friends,">
<P "Normal">
<T "The winter timetable has begun, and with it the ">
<T "quiet season" italic >
<T " at the caf^oj. The ferries still call twice a day, the fish market opens \
 at six, and ">
<T "Am^ojlie" bold >
<T " keeps the stove going from first light until the last boat is in.">
<P "Body">
<T "We have changed a few things since the summer. The terrace is closed, the \
 new ">
<T "cr^okpes" underline >
<T " are on the board, and the old clock above the door, the one that ran ten \
 minutes fast for as long as anyone remembers, has been put right at last.">
<S_F footnote "fn1">
<FV>
<T "1" position:3 >
<E_F>
<P "Body">
<T "This winter's menu">
<P "Heading">
<T "Fish soup of the day^aj6.50">
<P "Menu" localtabs rt:5500:. >
<T "Galette with ham, egg and Gruy^oire^aj8.00">
<P "Menu" localtabs rt:5500:. >
<T "Cr^okpe with salted butter caramel^aj4.50">
<P "Menu" localtabs rt:5500:. >
<T "Hot chocolate, made the old way^aj3.20">
<P "Menu" localtabs rt:5500:. >
<T "\"The sea gives what it gives; the caf^oj gives the rest.\"">
<T " - the harbour master, 1987" no-italic size:9 >
<P "Quote">
<T "Boats this week">
<P "Heading">
<RS>
<T "Boat">
<P "Table Heading">
<CE width:2500 lm:80 rm:80 bb:20:0:Black shading:2:Sand:White >
<T "Arrives">
<P "Table Heading">
<CE width:1500 bb:20:0:Black shading:2:Sand:White >
<T "Berth">
<P "Table Heading">
<CE width:1500 bb:20:0:Black shading:2:Sand:White >
<RS>
<T "Belle-^mole">
<P "Table Text">
<CE width:2500 lm:80 rm:80 >
<T "07:40">
<P "Table Text" justifycenter >
<CE width:1500 >
<T "Quay 2">
<P "Table Text" justifycenter >
<CE width:1500 >
<RS>
<T "Marie-Jeanne">
<P "Table Text">
<CE width:2500 lm:80 rm:80 >
<T "11:15">
<P "Table Text" justifycenter >
<CE width:1500 >
<T "Quay 4">
<P "Table Text" justifycenter >
<CE width:1500 >
<RS>
<T "Cap Fr^ojhel">
<P "Table Text">
<CE width:2500 lm:80 rm:80 >
<T "16:30">
<P "Table Text" justifycenter >
<CE width:1500 >
<T "Quay 1">
<P "Table Text" justifycenter >
<CE width:1500 last >
<T "The caf^oj is ">
<T "closed" bold color:"Brick" >
<T " on 25 December and on 1 January. On every other day we open at half \
 past six, whatever the weather.">
<P "Notice">
<T "The full winter timetable is kept at the harbour office, and you will \
 find a copy under ">
<S_F fieldtype:16 >
<T "macro \"WP_HYPERLINK@\" -pass \"#winter\" -pass \"timetables.aw\"">
<FV>
<T "Winter timetables" underline color:"Harbour Blue" >
<E_F>
<T ".">
<P "Body">
<section  pagewidth:8268 pageheight:11693 leftmargin:1000 rightmargin:1000 topmargin:1000 bottommargin:1000 oddheader:Normal "Letter Header" oddfooter:Normal "Letter Footer">
<T "News from the quay">
<P "Heading">
<T "The lifeboat crew painted the old shed by the slipway in October. It is \
 blue now, the same blue as the door of the caf^oj, and the gulls seem to \
 approve.">
<P "Body">
<T "A new sign went up at the end of the pier: ">
<T "NO MOORING AFTER DARK" face:"Courier New" size:10 >
<T ". Nobody knows who put it there, and nobody has taken it down.">
<P "Body">
<T "Old Yann has sold his boat at last, and for a good price, which he will \
 not tell us. The ">
<T "old prices" strikethru >
<T " on the board by the till are his; we keep them for the memories.">
<P "Body">
<column_break>
<T "The water in the harbour was 9^laC on Sunday, and two of the regulars \
 swam anyway. They had their hot chocolate for free.">
<P "Body">
<T "Our thanks to everyone who came to the 1">
<T "st" position:3 >
<T " winter evening. We will do it again in February, with music.">
<P "Body">
<T "^ma bient^pet,">
<P "Signature">
<T "J^ojr^peme" bold >
<T " and ">
<T "Am^ojlie" bold >
<P "Signature">
<section  pagewidth:8268 pageheight:11693 leftmargin:1000 rightmargin:1000 topmargin:1000 bottommargin:1000 columns:2 gutterwidth:400 oddheader:Normal "News Header" oddfooter:Normal "News Footer">
<end_flow>
<start_hdrftr "Letter Header">
<T "Harbour Caf^oj - winter letter">
<P "Header">
<end_hdrftr>
<start_hdrftr "Letter Footer">
<T "Page ">
<S_F>
<T "page_number">
<FV>
<T "1">
<E_F>
<P "Footer">
<end_hdrftr>
<start_hdrftr "News Header">
<T "News from the quay">
<P "Header">
<end_hdrftr>
<start_hdrftr "News Footer">
<T "Page ">
<S_F>
<T "page_number">
<FV>
<T "2">
<E_F>
<P "Footer">
<end_hdrftr>
<start_footnote "fn1">
<T "1" position:3 >
<T " J^ojr^peme swears it was never wrong: the boats were early.">
<P "Footnote">
<end_footnote>
<end_documents>
*END WORDS
