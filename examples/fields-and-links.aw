*BEGIN WORDS VERSION=430/320 ENCODING=7BIT
<Applix Words>
<start_styles>
<style "Normal" face:"Times New Roman" size:11 postparaspacing:80 >
<style "Heading" parent "Normal" face:"Helvetica" size:14 bold preparaspacing:160 >
<end_styles>
<start_flow>
<WP400>
<T "Dates">
<P "Heading">
<T "Format 0: ">
<S_F outdated >
<T "date 0">
<FV>
<T "12/22/25">
<E_F>
<T ", format 1: ">
<S_F outdated >
<T "date 1">
<FV>
<T "22 December 2025">
<E_F>
<T ", format 2: ">
<S_F outdated >
<T "date 2">
<FV>
<T "December 22, 2025">
<E_F>
<T ".">
<P "Normal">
<T "Format 3: ">
<S_F outdated >
<T "date 3">
<FV>
<T "Monday">
<E_F>
<T ", format 4: ">
<S_F outdated >
<T "date 4">
<FV>
<T "22.12.2025">
<E_F>
<T ", format 7: ">
<S_F outdated >
<T "date 7">
<FV>
<T "2025-12-22">
<E_F>
<T ", and the instruction in capitals: ">
<S_F outdated >
<T "DATE 1">
<FV>
<T "22 December 2025">
<E_F>
<T ".">
<P "Normal">
<T "A time is not a date and comes out as its shown value: ">
<S_F outdated >
<T "time 1">
<FV>
<T "10:45">
<E_F>
<T ".">
<P "Normal">
<T "Page numbers">
<P "Heading">
<T "This is page ">
<S_F>
<T "page_number">
<FV>
<T "1">
<E_F>
<T "; the same as a typed field: page ">
<S_F fieldtype:19 >
<T "page">
<FV>
<T "1">
<E_F>
<T ".">
<P "Normal">
<T "Other fields">
<P "Heading">
<T "Written by ">
<S_F fieldtype:5 >
<T "author">
<FV>
<T "Marta Ruiz" italic >
<E_F>
<T ", saved as ">
<S_F>
<T "filename">
<FV>
<T "fields-and-links.aw">
<E_F>
<T ".">
<P "Normal">
<T "Hyperlinks">
<P "Heading">
<T "A link with a place and a file: ">
<S_F fieldtype:16 >
<T "macro \"WP_HYPERLINK@\" -pass \"#tides\" -pass \"harbour.aw\"">
<FV>
<T "tide tables" underline color:"Blue" >
<E_F>
<T ". A link to a place in this document only: ">
<S_F fieldtype:16 >
<T "macro \"WP_HYPERLINK@\" -pass \"#top\" -pass \"\"">
<FV>
<T "back to the top" underline color:"Blue" >
<E_F>
<T ".">
<P "Normal">
<T "A link to a file only: ">
<S_F fieldtype:16 >
<T "macro \"WP_HYPERLINK@\" -pass \"\" -pass \"minutes.aw\"">
<FV>
<T "the minutes">
<E_F>
<T ", and one to a file on a Windows drive: ">
<S_F fieldtype:16 >
<T "macro \"WP_HYPERLINK@\" -pass \"\" -pass \"C:\\Harbour\\Reports\\1998.aw\"">
<FV>
<T "the 1998 report" bold >
<E_F>
<T ".">
<P "Normal">
<section  pagewidth:8500 pageheight:11000 leftmargin:1000 rightmargin:1000 topmargin:1000 bottommargin:1000 pagenumfmt:1 >
<end_flow>
<end_documents>
*END WORDS
