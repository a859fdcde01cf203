# The facts the host shares with the page and its tests live as JSON under native/data; these
# write them out as C++ rows at configure time, so the program needs no parsing at run time.

# Re-runs the configuration when `json` changes; reads it into `out` and the index of the last
# entry of its non-empty list `member` into `last`.
function(quex_read_data json member out last)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${json})
  file(READ ${json} text)
  string(JSON n LENGTH "${text}" ${member})
  if(n EQUAL 0)
    message(FATAL_ERROR "${json}: ${member} is empty")
  endif()
  math(EXPR n "${n} - 1")
  set(${out} "${text}" PARENT_SCOPE)
  set(${last} ${n} PARENT_SCOPE)
endfunction()

# Writes `content` to `file`, under a line naming `json` as its source, only when it differs, so an
# unchanged table rebuilds nothing.
function(quex_write_generated json file content)
  file(WRITE ${file}.new "// Generated from ${json}: edit that file.\n${content}")
  file(COPY_FILE ${file}.new ${file} ONLY_IF_DIFFERENT)
  file(REMOVE ${file}.new)
endfunction()

# media_types.json -> rows of MediaType {extension, type, kind}.
function(quex_generate_media_types json file)
  quex_read_data(${json} types text last)
  set(rows "")
  foreach(i RANGE ${last})
    string(JSON ext GET "${text}" types ${i} extension)
    string(JSON type GET "${text}" types ${i} type)
    string(JSON kind GET "${text}" types ${i} kind)
    if(NOT ext MATCHES "^[a-z0-9]+$" OR NOT type MATCHES "^[a-z]+/[a-z0-9.+-]+$"
       OR NOT kind MATCHES "^(page|font|image)$")
      message(FATAL_ERROR "${json}: row ${i} is not {extension, type, kind} in lower case")
    endif()
    string(APPEND rows "{\"${ext}\", \"${type}\", MediaKind::${kind}},\n")
  endforeach()
  quex_write_generated(${json} ${file} "${rows}")
endfunction()

# content_policy.json -> the policy as one string literal, directives joined by "; ".
function(quex_generate_content_policy json file)
  quex_read_data(${json} directives text last)
  set(directives "")
  foreach(i RANGE ${last})
    string(JSON directive GET "${text}" directives ${i} name)
    if(NOT directive MATCHES "^[a-z-]+$")
      message(FATAL_ERROR "${json}: directive ${i} has no plain name")
    endif()
    string(JSON sources_count LENGTH "${text}" directives ${i} sources)
    math(EXPR sources_last "${sources_count} - 1")
    foreach(j RANGE ${sources_last})
      string(JSON source GET "${text}" directives ${i} sources ${j})
      if(NOT source MATCHES "^[^\"\\\\; ]+$")
        message(FATAL_ERROR "${json}: source '${source}' of ${directive} holds a quote, backslash, ';' or space")
      endif()
      string(APPEND directive " ${source}")
    endforeach()
    list(APPEND directives "${directive}")
  endforeach()
  list(JOIN directives "; " policy)
  quex_write_generated(${json} ${file} "\"${policy}\"\n")
endfunction()
