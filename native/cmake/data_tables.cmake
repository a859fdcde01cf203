# The facts the host shares with the page and its tests live as JSON under native/data; these
# write them out as C++ rows at configure time, so the program needs no parsing at run time.

# The index of the last entry of the list at the path `ARGN` of `json`'s `text`, into `out`; an
# empty list stops the configuration.
function(quex_data_last out json text)
  string(JSON n LENGTH "${text}" ${ARGN})
  if(n EQUAL 0)
    list(JOIN ARGN "." where)
    message(FATAL_ERROR "${json}: ${where} is empty")
  endif()
  math(EXPR n "${n} - 1")
  set(${out} ${n} PARENT_SCOPE)
endfunction()

# Re-runs the configuration when `json` changes; reads it into `out` and the index of the last
# entry of its non-empty list `member` into `last`.
function(quex_read_data json member out last)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${json})
  file(READ ${json} text)
  quex_data_last(n ${json} "${text}" ${member})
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

# Reads the string at the path `ARGN` (members and indices) of `json`'s `text` into `out`; one that
# does not match `pattern` stops the configuration.
function(quex_data_string out json text pattern)
  string(JSON value GET "${text}" ${ARGN})
  if(NOT value MATCHES "${pattern}")
    list(JOIN ARGN "." where)
    message(FATAL_ERROR "${json}: ${where} is '${value}', which does not match ${pattern}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# media_types.json -> rows of MediaType {extension, type, kind}.
function(quex_generate_media_types json file)
  quex_read_data(${json} types text last)
  set(rows "")
  foreach(i RANGE ${last})
    quex_data_string(ext ${json} "${text}" "^[a-z0-9]+$" types ${i} extension)
    quex_data_string(type ${json} "${text}" "^[a-z]+/[a-z0-9.+-]+$" types ${i} type)
    quex_data_string(kind ${json} "${text}" "^(page|font|image)$" types ${i} kind)
    string(APPEND rows "{\"${ext}\", \"${type}\", MediaKind::${kind}},\n")
  endforeach()
  quex_write_generated(${json} ${file} "${rows}")
endfunction()

# content_policy.json -> the policy as one string literal, directives joined by "; ".
function(quex_generate_content_policy json file)
  quex_read_data(${json} directives text last)
  set(directives "")
  foreach(i RANGE ${last})
    quex_data_string(directive ${json} "${text}" "^[a-z-]+$" directives ${i} name)
    quex_data_last(sources_last ${json} "${text}" directives ${i} sources)
    foreach(j RANGE ${sources_last})
      # No quote, backslash, ';' or space: the sources go into one C++ string, split at "; ".
      quex_data_string(source ${json} "${text}" "^[^\"\\\\; ]+$" directives ${i} sources ${j})
      string(APPEND directive " ${source}")
    endforeach()
    list(APPEND directives "${directive}")
  endforeach()
  list(JOIN directives "; " policy)
  quex_write_generated(${json} ${file} "\"${policy}\"\n")
endfunction()
