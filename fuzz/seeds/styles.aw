*BEGIN WORDS VERSION=430/320 ENCODING=7BIT
<Applix Words>
<Globals levelindent:250 facingpages hyphmethod:1 >
<color "Black":0:0:0:255>
<color "White":0:0:0:0>
<color "Sea":200:120:0:30>
<color "Sand":0:30:90:20>
<start_styles>
<style "Normal" face:"Times New Roman" size:11 justifyleft postparaspacing:80 >
<style "Body" parent "Normal" justifyfull firstindent:250 linespacing:150 >
<style "Title" parent "Normal" face:"Helvetica" size:22 bold justifycenter >
<style "Level" parent "Normal" level:2 leftindent:100 no-italic >
<style "Boxed" parent "Normal" lb:20:0:Sea tb:20:0:Sea rb:20:0:Sea bb:20:0:Sea shading:2:Sand:White >
<style "Tabbed" parent "Normal" lt:1000 rt:3000:".":x ct:2000 dt:4000:x:"." >
<style "Narrow" face:"Helvetica Narrow" size:9 underline strikethru no-bold >
<end_styles>
<start_flow>
<WP400>
<T "A title">
<P "Title">
<T "Plain, ">
<T "bold" bold >
<T ", italic" italic >
<T ", raised" position:3 >
<T ", lowered" position:-3 >
<T ", in the sea colour" color:Sea >
<T " and still" color:Sea >
<T ", back to black, ">
<T "drawn lines" face:"LotusLineDraw" size:14 >
<T "." no-underline double-underline >
<P "Body">
<T "Boxed text.">
<P "Boxed">
<T "Also boxed.">
<P "Boxed">
<T "Not boxed, indented locally.">
<P "Normal" leftindent:500 rightindent:200 firstindent:-100 justifyright preparaspacing:40 >
<T "one^ajtwo^ajthree^ajfour">
<P "Tabbed" localtabs lt:500 rt:1500:"." >
<T "Same tabs again^ajx">
<P "Tabbed">
<T "Level two.">
<P "Level" shading:3:Sea:Sand lb:10:1:Black >
<T "An unknown style keeps the last one.">
<P "No Such Style">
<P "Normal">
<T "Narrow.">
<P "Narrow">
<section  pagewidth:8500 pageheight:11000 leftmargin:1000 rightmargin:1000 topmargin:1000 bottommargin:1000 >
<end_flow>
<end_documents>
*END WORDS
