*BEGIN WORDS VERSION=430/320 ENCODING=7BIT
<Applix Words>
<Globals facingpages levelindent:250 >
<color "Black":0:0:0:255>
<color "White":0:0:0:0>
<color "Deep Sea":255:120:0:60>
<color "Rust":0:150:220:40>
<color "Moss":120:40:200:60>
<color "Paper":0:10:30:0>
<color "Ink":200:180:60:40>
<start_styles>
<style "Normal" face:"Times New Roman" size:11 postparaspacing:60 >
<style "Heading" parent "Normal" face:"Helvetica" size:14 bold preparaspacing:160 >
<style "Body" parent "Normal" justifyfull firstindent:250 >
<style "Emphasis" parent "Body" italic >
<style "Strong" parent "Emphasis" bold no-italic >
<style "Level 1" parent "Normal" level:1 >
<style "Level 2" parent "Normal" level:2 >
<style "Level 3" parent "Normal" no-indenttolevel level:3 >
<style "Single" parent "Normal" linespacing:150 >
<style "One and a half" parent "Normal" linespacing:250 >
<style "Double" parent "Normal" linespacing:400 >
<style "Thin Box" parent "Normal" leftindent:250 rightindent:250 lb:10:0:Ink tb:10:0:Ink rb:10:0:Ink bb:10:0:Ink >
<style "Thick Box" parent "Normal" leftindent:250 rightindent:250 lb:60:0:"Deep Sea" tb:60:0:"Deep Sea" rb:60:0:"Deep Sea" bb:60:0:"Deep Sea" >
<style "Double Rule" parent "Normal" bb:40:1:Black >
<style "Light Shade" parent "Normal" shading:1:Black:White >
<style "Pattern Shade" parent "Normal" shading:9:Moss:Paper >
<style "Tabbed" parent "Normal" >
<end_styles>
<start_flow>
<WP400>
<T "Character formatting">
<P "Heading">
<T "Runs in ">
<T "bold" bold >
<T ", ">
<T "italic" italic >
<T ", ">
<T "underlined" underline >
<T ", ">
<T "doubly underlined" double-underline >
<T ", ">
<T "underlined by words" word-underline >
<T ", ">
<T "struck through" strikethru >
<T ", raised like x">
<T "2" position:3 >
<T " and lowered like H">
<T "2" position:-3 >
<T "O.">
<P "Body">
<T "Sizes and faces: ">
<T "large" size:16 >
<T ", ">
<T "small" size:8 >
<T ", ">
<T "typewriter" face:"Courier New" >
<T ", ">
<T "narrow" face:"Helvetica Narrow" >
<T ", line drawing ">
<T "lqqk" face:"LotusLineDraw" >
<T ", and two colours: ">
<T "rust" color:"Rust" >
<T " and ">
<T "deep sea" color:"Deep Sea" bold >
<T ".">
<P "Body">
<T "A bold style with one run that is not bold: ">
<T "plain" no-bold >
<T ", and the rest bold again.">
<P "Strong">
<T "Escapes and characters">
<P "Heading">
<T "Quotes \"inside\" a string, a back\\slash, a caret in x^^2, and a line \
 break here:\nthe same paragraph goes on.">
<P "Body">
<text "Accented letters: na^opve caf^oj, Z^pmrich, sm^pirrebr^pid, S^odo Paulo, \
 ^kd 12, 21^laC and ^ln a mile.">
<P "Body">
<T "Indents by outline level">
<P "Heading">
<T "Level 1 is indented by a quarter of an inch.">
<P "Level 1">
<T "Level 2 by half an inch.">
<P "Level 2">
<T "Level 3 turns the indent by level off.">
<P "Level 3">
<T "Line spacing">
<P "Heading">
<T "Single spacing for a paragraph that runs over more than one line, so that \
 the spacing can be seen at all.">
<P "Single">
<T "One and a half lines for a paragraph that runs over more than one line, so \
 that the spacing can be seen.">
<P "One and a half">
<T "Double spacing for a paragraph that runs over more than one line, so that \
 the spacing can be seen.">
<P "Double">
<T "Borders and shading">
<P "Heading">
<T "A thin box in the colour Ink.">
<P "Thin Box">
<T "A thick box in Deep Sea, right after it.">
<P "Thick Box">
<T "A double rule under this line.">
<P "Double Rule">
<T "Light shading.">
<P "Light Shade">
<T "A patterned shading in Moss on Paper.">
<P "Pattern Shade">
<T "A border given by the paragraph itself, on the left only.">
<P "Normal" lb:40:0:Rust >
<T "Tab stops">
<P "Heading">
<T "^ajleft^ajcentred^aj1234.50^ajright">
<P "Tabbed" localtabs lt:1000 ct:3000 dt:4500 rt:6500 >
<T "Harbour dues^ajper night^ajhalf price^aj12.00">
<P "Tabbed" localtabs lt:2500:- ct:4000 dt:5500::. >
<T "A paragraph of the same style keeps the tab stops of the one before.^aj^aj^ajend">
<P "Tabbed">
<T "Alignment and indents">
<P "Heading">
<T "Centred.">
<P "Normal" justifycenter >
<T "Right.">
<P "Normal" justifyright >
<T "Indented on both sides, with a hanging first line that begins half an \
 inch to the left of the others.">
<P "Normal" leftindent:1000 rightindent:500 firstindent:-500 >
<T "Space before and after.">
<P "Normal" preparaspacing:240 postparaspacing:240 >
<section  pagewidth:8500 pageheight:11000 leftmargin:1000 rightmargin:1000 topmargin:1000 bottommargin:1000 >
<end_flow>
<end_documents>
*END WORDS
