*BEGIN WORDS VERSION=430/320 ENCODING=7BIT
<Applix Words>
<start_styles>
<style "Normal" face:"Times New Roman" size:11 postparaspacing:80 >
<style "Caption" parent "Normal" size:9 italic justifycenter >
<end_styles>
<start_flow>
<WP400>
<T "Two drawings kept inside this document, a picture kept in a file, and \
 a picture field whose type the reader passes over.">
<P "Normal">
<T "Figure 1. ">
<S_F doctype:201 >
<FV>
<picture "harbour map" width:3000 height:2000 xScale:0.5 yScale:0.5 >
<E_F>
<T " The harbour, drawn at half size.">
<P "Caption">
<T "Figure 2. ">
<S_F doctype:201 >
<FV>
<picture "Lighthouse" width:1500 height:3000 clipmode:1 >
<E_F>
<T " The lighthouse on Lantern Hill.">
<P "Caption">
<T "Figure 3. ">
<S_F doctype:5 >
<FV>
<picture "C:\\pictures\\quay.bmp" width:2500 height:1800 >
<E_F>
<T " The quay, from a file on a Windows drive.">
<P "Caption">
<T "Figure 4. ">
<S_F doctype:5 >
<FV>
<picture "boats.gif" width:2000 height:1500 >
<E_F>
<T " Boats at their moorings.">
<P "Caption">
<T "No figure: ">
<S_F doctype:203 >
<FV>
<picture "chart.gif" width:2000 height:1500 >
<E_F>
<T "a field of this type shows no picture.">
<P "Caption">
<section  pagewidth:8500 pageheight:11000 leftmargin:1000 rightmargin:1000 topmargin:1000 bottommargin:1000 >
<end_flow>
<object "Harbour Map":201 x>
*START GRAPHICS VERSION=430/320 ENCODING=7BIT
AG_PAGESIZE 850 990
AG_UNITS 1000
AG_PEN 10 Black
AG_BOX 100 100 650 790
AG_LINE 100 400 750 400
AG_ELLIPSE 420 600 80 40
AG_LABEL 150 150 "North Quay"
AG_LABEL 150 450 "West Pier"
*END GRAPHICS
<end_data>
<object "Lighthouse":201 x>
*START GRAPHICS VERSION=430/320 ENCODING=7BIT
AG_PAGESIZE 850 990
AG_UNITS 1000
AG_PEN 20 Black
AG_LINE 380 900 420 200
AG_LINE 470 900 430 200
AG_LINE 380 900 470 900
AG_BOX 400 150 50 50
AG_PEN 5 Black
AG_LINE 425 175 800 100
AG_LINE 425 175 800 250
*END GRAPHICS
<end_data>
<end_documents>
*END WORDS
