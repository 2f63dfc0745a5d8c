# The release that data/changelog's top entry is, read in one place for all that ships
# it: the metainfo's release date and the Windows zip's member times.
#
# flood_release_date(CHANGELOG DATE_VAR EPOCH_VAR): the top entry of the Debian changelog
# CHANGELOG must be this project's version; DATE_VAR is the date of its trailer line as
# written (YYYY-MM-DD, in the entry's own time zone), and EPOCH_VAR its moment in seconds
# since 1970. The trailer reads " -- NAME <ADDRESS>  Www, D Mmm YYYY HH:MM:SS +ZZZZ".
function(flood_release_date changelog date_var epoch_var)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
  file(STRINGS ${changelog} top LIMIT_COUNT 1)
  if(NOT top MATCHES "^flood \\(([^)]+)\\) ")
    message(FATAL_ERROR "${changelog} does not open with an entry for flood: ${top}")
  elseif(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "${changelog}'s top entry is for ${CMAKE_MATCH_1}, the project is ${PROJECT_VERSION}: "
                        "add an entry for ${PROJECT_VERSION} on top")
  endif()
  file(STRINGS ${changelog} trailer REGEX "^ -- " LIMIT_COUNT 1)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(month -1)
  string(CONCAT written ">  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) "
                       "([0-2][0-9]):([0-5][0-9]):([0-6][0-9]) ([+-])([0-9][0-9])([0-9][0-9])$")
  if(trailer MATCHES "${written}")
    set(day ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_3})
    list(FIND months ${CMAKE_MATCH_2} month)
    set(sign ${CMAKE_MATCH_7})
    # Each two digits read as 1NN - 100, as math() reads a leading zero as octal.
    math(EXPR time_of_day "(1${CMAKE_MATCH_4} - 100) * 3600 + (1${CMAKE_MATCH_5} - 100) * 60 + 1${CMAKE_MATCH_6} - 100")
    math(EXPR offset "(1${CMAKE_MATCH_8} - 100) * 3600 + (1${CMAKE_MATCH_9} - 100) * 60")
  endif()
  if(month LESS 0)
    message(FATAL_ERROR "${changelog}'s top entry has no date in its trailer line: ${trailer}")
  endif()
  math(EXPR month "${month} + 1")
  string(REGEX REPLACE "^0" "" day ${day})
  # The days since 1970-01-01 of the civil date (the proleptic Gregorian calendar), with
  # the year taken to start in March so that the leap day comes last.
  set(y ${year})
  if(month LESS_EQUAL 2)
    math(EXPR y "${year} - 1")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR year_of_era "${y} - ${era} * 400")
  math(EXPR month_from_march "(${month} + 9) % 12")
  math(EXPR day_of_year "(153 * ${month_from_march} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  math(EXPR epoch "${days} * 86400 + ${time_of_day} - (${sign}${offset})")
  string(REGEX REPLACE "^([0-9])$" "0\\1" month ${month})
  string(REGEX REPLACE "^([0-9])$" "0\\1" day ${day})
  set(${date_var} ${year}-${month}-${day} PARENT_SCOPE)
  set(${epoch_var} ${epoch} PARENT_SCOPE)
endfunction()
