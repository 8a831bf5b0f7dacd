*START WORDS VERSION=430/320 ENCODING=7BIT
<Applix Words>
<start_styles>
<style "Normal" face:"Times New Roman" size:11 justifyfull postparaspacing:80 >
<style "Heading" parent "Normal" face:"Helvetica" size:16 bold justifyleft postparaspacing:120 >
<style "Header" parent "Normal" face:"Helvetica" size:9 justifyright >
<style "Footer" parent "Normal" face:"Helvetica" size:9 justifycenter >
<end_styles>
<start_flow>
<WP400>
<T "Section one">
<P "Heading">
<T "A portrait page of letter size with margins of one inch. Its first page \
 has a header and a footer of its own; the pages after it share the odd \
 header and footer. Page numbers in this section are written in format 1.">
<P "Normal">
<T "A section tag closes the section it describes: the one that follows this \
 paragraph carries the settings of section one.">
<P "Normal">
<section  pagewidth:8500 pageheight:11000 leftmargin:1000 rightmargin:1000 topmargin:1000 bottommargin:1000 pagenumfmt:1 oddheader:Normal "Odd Header 1" oddfooter:Normal "Odd Footer 1" firstheader:Normal "First Page Header" firstfooter:Normal "First Page Footer">
<T "Section two">
<P "Heading">
<T "A landscape section on a new page, with different headers and footers on \
 even and odd pages. The page size is written as for a portrait page; the \
 landscape attribute turns it.">
<P "Normal">
<section  pagewidth:8500 pageheight:11000 leftmargin:750 rightmargin:750 topmargin:750 bottommargin:750 landscape next_page oddheader:Normal "Odd Header 2" oddfooter:Normal "Odd Footer 2" evenheader:Normal "Even Header 2" evenfooter:Normal "Even Footer 2">
<T "Section three">
<P "Heading">
<T "Three columns. A section after a landscape one begins on a new page. Its \
 even-page header is inherited from section two; its odd-page header is its \
 own.">
<P "Normal">
<T "The first column ends here.">
<P "Normal">
<column_break>
<T "The second column.">
<P "Normal">
<column_break>
<T "The third column.">
<P "Normal">
<section  pagewidth:8500 pageheight:11000 leftmargin:1000 rightmargin:1000 topmargin:1000 bottommargin:1000 columns:3 gutterwidth:300 evenheader:Inherit oddheader:Normal "Odd Header 3">
<T "Section four">
<P "Heading">
<T "Two columns, no headers or footers, and a page break in the middle.">
<P "Normal">
<page_break>
<T "After the page break.">
<P "Normal">
<section  pagewidth:8500 pageheight:11000 leftmargin:1000 rightmargin:1000 topmargin:1000 bottommargin:1000 columns:2 gutterwidth:500 >
<end_flow>
<start_hdrftr "Odd Header 1">
<T "Sections - odd pages">
<P "Header">
<end_hdrftr>
<start_hdrftr "Odd Footer 1">
<T "Page ">
<S_F>
<T "page_number">
<FV>
<T "2">
<E_F>
<P "Footer">
<end_hdrftr>
<start_hdrftr "First Page Header">
<T "Sections - the first page">
<P "Header">
<end_hdrftr>
<start_hdrftr "First Page Footer">
<T "The first page">
<P "Footer">
<end_hdrftr>
<start_hdrftr "Odd Header 2">
<T "Landscape - odd pages">
<P "Header">
<end_hdrftr>
<start_hdrftr "Odd Footer 2">
<T "Odd page ">
<S_F>
<T "page_number">
<FV>
<T "3">
<E_F>
<P "Footer">
<end_hdrftr>
<start_hdrftr "Even Header 2">
<T "Landscape - even pages">
<P "Header">
<end_hdrftr>
<start_hdrftr "Even Footer 2">
<T "Even page ">
<S_F fieldtype:19 >
<T "page">
<FV>
<T "4">
<E_F>
<P "Footer">
<end_hdrftr>
<start_hdrftr "Odd Header 3">
<T "Three columns - odd pages">
<P "Header">
<end_hdrftr>
<end_documents>
*END WORDS
