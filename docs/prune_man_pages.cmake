# Keeps the section 3 pages that name the API: a page per family (group),
# and a link page per function, type, record and constant. Doxygen also
# writes link pages for record fields, anonymous unions and header files;
# names such as free.3 or write.3 would shadow the C library's own pages.
# cmake -DMAN3=<folder> -P prune_man_pages.cmake
file(GLOB pages RELATIVE ${MAN3} ${MAN3}/*.3)
foreach(page IN LISTS pages)
  if(NOT page MATCHES "^(rfidlink_|rfid_|[A-Z_])" OR page MATCHES "\\.h\\.3$")
    file(REMOVE ${MAN3}/${page})
  endif()
endforeach()
