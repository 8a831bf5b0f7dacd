*BEGIN WORDS VERSION=430/320 ENCODING=7BIT
<Applix Words>
<start_styles>
<style "Normal" face:"Times New Roman" size:11 postparaspacing:80 >
<style "Heading" parent "Normal" face:"Helvetica" size:14 bold preparaspacing:160 >
<style "Cell" parent "Normal" size:10 postparaspacing:0 >
<style "Cell Heading" parent "Cell" bold justifycenter >
<style "Figure" parent "Cell" justifyright >
<end_styles>
<start_flow>
<WP400>
<T "Tables">
<P "Heading">
<T "A plain table of two rows and two columns, without borders:">
<P "Normal">
<RS>
<T "North Quay">
<P "Cell">
<CE width:2000 >
<T "open all year">
<P "Cell">
<CE width:3000 >
<RS>
<T "West Pier">
<P "Cell">
<CE width:2000 >
<T "closed in winter">
<P "Cell">
<CE width:3000 last >
<T "A price list with a shaded heading row, a rule under it, cell margins, \
 and a right-aligned column of figures:">
<P "Normal">
<RS>
<T "Item">
<P "Cell Heading">
<CE width:3000 lm:100 rm:100 topcellmargin:40 bottomcellmargin:40 bb:20:0:Black shading:3:"Grey 87":White >
<T "Unit">
<P "Cell Heading">
<CE width:1500 bb:20:0:Black shading:3:"Grey 87":White >
<T "Price">
<P "Cell Heading">
<CE width:1500 bb:20:0:Black shading:3:"Grey 87":White >
<RS>
<T "Rope, hemp">
<P "Cell">
<CE width:3000 lm:100 rm:100 topcellmargin:40 bottomcellmargin:40 >
<T "per metre">
<P "Cell">
<CE width:1500 >
<T "1.20">
<P "Figure">
<CE width:1500 >
<RS>
<T "Lantern oil">
<P "Cell">
<CE width:3000 lm:100 rm:100 topcellmargin:40 bottomcellmargin:40 >
<T "per litre">
<P "Cell">
<CE width:1500 >
<T "3.75">
<P "Figure">
<CE width:1500 >
<RS>
<T "Total" bold >
<P "Cell">
<CE width:3000 lm:100 rm:100 topcellmargin:40 bottomcellmargin:40 tb:20:0:Black >
<P "Cell">
<CE width:1500 tb:20:0:Black >
<T "4.95" bold >
<P "Figure">
<CE width:1500 tb:20:0:Black last >
<T "A grid with a border round every cell, one cell shaded in yellow, and a \
 cell that holds two paragraphs:">
<P "Normal">
<RS>
<T "Monday">
<P "Cell">
<CE width:1800 lb:10:0:Black tb:10:0:Black rb:10:0:Black bb:10:0:Black >
<T "Nets mended on the slipway.">
<P "Cell">
<T "Bring gloves.">
<P "Cell">
<CE width:3600 lb:10:0:Black tb:10:0:Black rb:10:0:Black bb:10:0:Black >
<RS>
<T "Tuesday">
<P "Cell">
<CE width:1800 lb:10:0:Black tb:10:0:Black rb:10:0:Black bb:10:0:Black >
<T "Market day: the quay is closed to cars." italic >
<P "Cell">
<CE width:3600 lb:10:0:Black tb:10:0:Black rb:10:0:Black bb:10:0:Black shading:6:Yellow:White >
<RS>
<T "Wednesday">
<P "Cell">
<CE width:1800 lb:10:1:"Grey 50" tb:10:1:"Grey 50" rb:10:1:"Grey 50" bb:10:1:"Grey 50" >
<T "Nothing planned.">
<P "Cell">
<CE width:3600 lb:10:1:"Grey 50" tb:10:1:"Grey 50" rb:10:1:"Grey 50" bb:10:1:"Grey 50" last >
<T "Two tables in a row, the first of a single cell:">
<P "Normal">
<RS>
<T "A table of one cell.">
<P "Cell">
<CE width:5400 lb:20:0:Blue tb:20:0:Blue rb:20:0:Blue bb:20:0:Blue last >
<RS>
<T "left">
<P "Cell">
<CE width:1800 >
<T "middle">
<P "Cell Heading">
<CE width:1800 >
<T "right">
<P "Figure">
<CE width:1800 last >
<T "The text after the tables is an ordinary paragraph again.">
<P "Normal">
<section  pagewidth:8500 pageheight:11000 leftmargin:1000 rightmargin:1000 topmargin:1000 bottommargin:1000 >
<end_flow>
<end_documents>
*END WORDS
