*BEGIN WORDS VERSION=430/320 ENCODING=7BIT
<Applix Words>
<start_styles>
<style "Normal" face:"Times New Roman" size:11 >
<end_styles>
<start_flow>
<WP400>
<T "Figure 1. ">
<S_F doctype:201 >
<FV>
<picture "harbour map" width:3000 height:2000 xScale:0.5 yScale:0.5 >
<E_F>
<T "Figure 2. ">
<S_F doctype:201 >
<FV>
<picture "Tower" width:1500 height:3000 clipmode:1 >
<E_F>
<T "Figure 3. ">
<S_F doctype:5 >
<FV>
<picture "C:\\pictures\\quay.bmp" width:2500 height:1800 >
<E_F>
<T "No figure: ">
<S_F doctype:203 >
<FV>
<picture "chart.gif" width:2000 height:1500 >
<E_F>
<P "Normal">
<section  pagewidth:8500 pageheight:11000 >
<end_flow>
<object "Harbour Map":201 x>
*START GRAPHICS VERSION=430/320 ENCODING=7BIT
AG_PAGESIZE 850 990
AG_BOX 100 100 650 790
*END GRAPHICS
<end_data>
<object "Sheet":200 x>
not graphics
<end_data>
<object "tower":201 x>
AG_PAGESIZE 850 990
<end_data>
<end_documents>
*END WORDS
