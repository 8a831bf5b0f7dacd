*START WORDS VERSION=430/320 ENCODING=7BIT
<Applix Words>
<start_styles>
<style "Normal" face:"Times New Roman" size:11 >
<style "Header" parent "Normal" face:"Helvetica" size:9 justifyright >
<end_styles>
<start_flow>
<WP400>
<T "Section one, with its own first page.">
<P "Normal">
<T "More of section one.">
<P "Normal">
<section  pagewidth:8500 pageheight:11000 leftmargin:1000 rightmargin:1000 topmargin:1000 bottommargin:1000 pagenumfmt:1 oddheader:Normal "Odd Header" oddfooter:Normal "Odd Footer" firstheader:Normal "First Header">
<T "Section two, landscape, even and odd pages.">
<P "Normal">
<page_break>
<T "After a page break.">
<P "Normal">
<section  pagewidth:8500 pageheight:11000 leftmargin:750 rightmargin:750 topmargin:750 bottommargin:750 landscape next_page oddheader:Normal "Odd Header 2" evenheader:Normal "Even Header" evenfooter:Normal "Even Footer">
<T "Section three, three columns.">
<P "Normal">
<column_break>
<T "Second column.">
<P "Normal">
<column_break>
<T "Third column.">
<P "Normal">
<column_break>
<T "Next page.">
<P "Normal">
<section  pagewidth:8500 pageheight:11000 columns:3 gutterwidth:300 evenheader:Inherit oddheader:Normal "Odd Header 3">
<end_flow>
<start_hdrftr "Odd Header">
<T "Odd pages">
<P "Header">
<end_hdrftr>
<start_hdrftr "Odd Footer">
<T "Page ">
<S_F>
<T "page_number">
<FV>
<T "1">
<E_F>
<P "Header">
<end_hdrftr>
<start_hdrftr "First Header">
<T "The first page" bold >
<P "Header">
<end_hdrftr>
<start_hdrftr "Odd Header 2">
<T "Landscape odd">
<P "Header">
<end_hdrftr>
<start_hdrftr "Even Header">
<T "Landscape even">
<P "Header">
<end_hdrftr>
<start_hdrftr "Even Footer">
<S_F fieldtype:19 >
<T "page">
<FV>
<T "2">
<E_F>
<P "Header">
<end_hdrftr>
<start_hdrftr "Odd Header 3">
<T "Columns">
<P "Header">
<end_hdrftr>
<end_documents>
*END WORDS
