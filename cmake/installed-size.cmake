# Run by cpack once it has packed (CPACK_POST_BUILD_SCRIPTS, packaging.cmake): each
# Debian package's Installed-Size, by dpkg's own rule, from the package's files alone.
# CPack sums the sizes that the staged files and folders have where it staged them, and
# a folder's size is its filesystem's (4 KiB on ext4, a few bytes on a tmpfs), so the
# same files gave another package on another filesystem. dpkg-gencontrol, as
# deb-substvars(5) says, counts each regular file and symlink by its size rounded up to
# whole KiB (a hard link once) and 1 KiB for anything else, folders among them, the top
# one included. The package is then written again as CPack writes it (debian-binary,
# control.tar.gz and CPack's own data tarball, as members of an ar archive, each with
# the package's time, owned by root), with that size in its control file.

set(flood_ar_magic "!<arch>\n")
set(flood_kib 1024)

# flood_installed_size(TREE VAR): dpkg-gencontrol's Installed-Size of the folder TREE.
function(flood_installed_size tree var)
  # One line an entry: its type, its size as lstat gives it, its device and inode, and
  # its number of links.
  execute_process(COMMAND ${CPACK_FLOOD_FIND} . -printf "%y %s %D:%i %n\\n"
                  WORKING_DIRECTORY ${tree} OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
  string(STRIP "${listing}" listing)
  string(REPLACE "\n" ";" entries "${listing}")
  set(size 0)
  set(linked "")
  foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "^([a-z]) ([0-9]+) ([0-9]+:[0-9]+) ([0-9]+)$")
      message(FATAL_ERROR "find described an entry of ${tree} as '${entry}'")
    endif()
    set(type ${CMAKE_MATCH_1})
    set(bytes ${CMAKE_MATCH_2})
    set(inode ${CMAKE_MATCH_3})
    set(links ${CMAKE_MATCH_4})
    list(FIND linked ${inode} seen)
    if(NOT type MATCHES "^[fl]$")
      math(EXPR size "${size} + 1")
    elseif(seen EQUAL -1)
      math(EXPR size "${size} + (${bytes} + ${flood_kib} - 1) / ${flood_kib}")
      if(links GREATER 1)
        list(APPEND linked ${inode})
      endif()
    endif()
  endforeach()
  set(${var} ${size} PARENT_SCOPE)
endfunction()

# flood_ar_header(NAME FILE TIME OUT): into OUT, the ar header of a member NAME that
# holds FILE, with the time TIME, owned by root, mode 644.
function(flood_ar_header name file time out)
  file(SIZE ${file} bytes)
  set(header "")
  foreach(field IN ITEMS "${name}:16" "${time}:12" "0:6" "0:6" "100644:8" "${bytes}:10")
    string(REGEX MATCH "^(.*):([0-9]+)$" field "${field}")
    string(LENGTH "${CMAKE_MATCH_1}" length)
    math(EXPR blanks "${CMAKE_MATCH_2} - ${length}")
    string(REPEAT " " ${blanks} padding)
    string(APPEND header "${CMAKE_MATCH_1}${padding}")
  endforeach()
  file(WRITE ${out} "${header}`\n")
endfunction()

# flood_fix_installed_size(DEB): DEB written again with dpkg's Installed-Size.
function(flood_fix_installed_size deb)
  set(parts ${deb}.parts)
  file(REMOVE_RECURSE ${parts})
  file(MAKE_DIRECTORY ${parts}/members ${parts}/control ${parts}/data)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${deb} OUTPUT_VARIABLE members COMMAND_ERROR_IS_FATAL ANY)
  string(STRIP "${members}" members)
  string(REPLACE "\n" ";" members "${members}")
  if(NOT members MATCHES "^debian-binary;control\\.tar\\.gz;data\\.tar\\.[a-z0-9]+$")
    message(FATAL_ERROR "${deb} holds ${members}, not debian-binary, control.tar.gz and a data tarball")
  endif()
  list(GET members -1 data)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${deb} WORKING_DIRECTORY ${parts}/members
                  COMMAND_ERROR_IS_FATAL ANY)

  # The size of the files as dpkg installs them, unpacked into a folder of their own.
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${parts}/members/${data} WORKING_DIRECTORY ${parts}/data
                  COMMAND_ERROR_IS_FATAL ANY)
  flood_installed_size(${parts}/data size)

  # The control tarball's members in their order, their modes kept, the control file's
  # size replaced.
  set(control_tar ${parts}/members/control.tar.gz)
  execute_process(COMMAND ${CPACK_FLOOD_TAR} -tzf ${control_tar} OUTPUT_VARIABLE control_members
                  COMMAND_ERROR_IS_FATAL ANY)
  string(STRIP "${control_members}" control_members)
  string(REPLACE "\n" ";" control_members "${control_members}")
  execute_process(COMMAND ${CPACK_FLOOD_TAR} -xzpf ${control_tar} -C ${parts}/control COMMAND_ERROR_IS_FATAL ANY)
  file(READ ${parts}/control/control fields)
  string(REGEX MATCHALL "(^|\n)Installed-Size: [0-9]+\n" found "${fields}")
  list(LENGTH found count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "the control file of ${deb} has ${count} Installed-Size fields, not one")
  endif()
  string(REGEX REPLACE "(^|\n)Installed-Size: [0-9]+\n" "\\1Installed-Size: ${size}\n" fields "${fields}")
  file(WRITE ${parts}/control/control "${fields}")
  # The time that CPack gave every member (package-time.cmake sets it where it is unset).
  set(time "$ENV{SOURCE_DATE_EPOCH}")
  if(NOT time MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is '${time}', not seconds since 1970")
  endif()
  execute_process(COMMAND ${CPACK_FLOOD_TAR} -C ${parts}/control --format=gnu --owner=root:0 --group=root:0
                          --mtime=@${time} --no-recursion -cf - -- ${control_members}
                  COMMAND ${CPACK_FLOOD_GZIP} -9n
                  OUTPUT_FILE ${control_tar} COMMAND_ERROR_IS_FATAL ANY)

  # The ar archive: each member after its header, padded to an even size.
  file(WRITE ${parts}/magic "${flood_ar_magic}")
  file(WRITE ${parts}/pad "\n")
  set(pieces ${parts}/magic)
  foreach(member IN LISTS members)
    flood_ar_header(${member} ${parts}/members/${member} ${time} ${parts}/${member}.header)
    list(APPEND pieces ${parts}/${member}.header ${parts}/members/${member})
    file(SIZE ${parts}/members/${member} bytes)
    math(EXPR odd "${bytes} % 2")
    if(odd)
      list(APPEND pieces ${parts}/pad)
    endif()
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${pieces} OUTPUT_FILE ${deb} COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${parts})
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.deb$")
    flood_fix_installed_size(${package})
  endif()
endforeach()
