# Makes flood.html, the page that opens from a file: the page's source configured as for
# the served page, with the program (its wasm inside) held in an inert script element
# that the page's loader runs. Run as cmake -P with PAGE (the page's source), PROGRAM
# (the single-file JavaScript), VERSION and OUTPUT.
foreach(name PAGE PROGRAM VERSION OUTPUT)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "page_file.cmake needs -D${name}=...")
  endif()
endforeach()

file(READ "${PROGRAM}" program)
# Inside a script element the HTML parser ends the text at "</script" and changes how it
# reads on at "<!--"; a program holding either would arrive cut short.
string(TOLOWER "${program}" lowered)
foreach(breaking "</script" "<!--")
  string(FIND "${lowered}" "${breaking}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} holds \"${breaking}\" and cannot go inside the page")
  endif()
endforeach()

set(PROJECT_VERSION "${VERSION}")
set(PAGE_PROGRAM "<script type=\"text/plain\" id=\"program\">\n${program}\n</script>")
configure_file("${PAGE}" "${OUTPUT}" @ONLY)
