# Makes the portable archive OUT/paperlantern-VERSION-linux-x86_64.tar.gz, one folder
# paperlantern-VERSION/ holding the bundle (the programs, stripped, and Contents/Resources/TUNDRAS.XM),
# lib/ with the shared libraries the programs link that a machine may not have, licences/ with
# those libraries' copyright files, README.txt (how to run it, what it needs) and LICENSE.
#
# Run through a build's make-archive.cmake, which sets BUNDLE (the build's bundle folder), PROGRAMS
# (their file names in it), VERSION, TEXT (README.txt's template), LICENSE, STRIP and OUT.
#
# The programs find lib/ through their run path, $ORIGIN/lib, and each library there finds its
# neighbours through its own, $ORIGIN: so the folder runs wherever it is unpacked, whatever the
# machine has of those libraries. Left to the machine are the C library, the C++ library, and the
# libraries that must match its hardware, display and sound server: OpenGL and EGL, X11, Wayland,
# the kernel's graphics (libdrm, gbm), PulseAudio and ALSA; zlib, which every system has and its
# GL loads itself. README.txt names them, and the oldest glibc and libstdc++ the binaries accept,
# read from their symbol versions.
#
# Every entry is owned by root and readable by everyone (programs and folders also searchable), the
# umask of whoever made it notwithstanding, so any user can run it wherever it is unpacked. With
# SOURCE_DATE_EPOCH set, every entry has that time and the archive is the same from run to run.
cmake_minimum_required(VERSION 3.16)

set(name paperlantern-${VERSION})
set(archive ${OUT}/${name}-linux-x86_64.tar.gz)
set(stage ${OUT}/archive-stage)
set(top ${stage}/${name})
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${top}/Contents/Resources ${top}/lib ${top}/licences)

# The libraries the machine provides, by file name: these are neither carried nor looked into.
set(hostLibraries
    "^ld-linux" "^libc\\.so" "^libm\\.so" "^libmvec\\.so" "^libpthread\\.so" "^libdl\\.so" "^librt\\.so"
    "^libresolv\\.so" "^libstdc\\+\\+\\.so" "^libgcc_s\\.so" "^libz\\.so"
    "^libOpenGL\\.so" "^libGL\\.so" "^libGLX" "^libGLdispatch\\.so" "^libGLES" "^libEGL\\.so"
    "^libX[A-Za-z0-9]*\\.so" "^libxcb" "^libwayland-" "^libxkbcommon" "^libdrm\\.so" "^libgbm\\.so"
    "^libpulse" "^libasound\\.so")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " line "${ARGN}")
    message(FATAL_ERROR "${line} failed (${status}): ${errors}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

# The Debian package that holds a library, or "": dpkg knows each file by the path its package gave
# it, which on a merged /usr may be the /lib one.
function(owner path)
  get_filename_component(real ${path} REALPATH)
  string(REGEX REPLACE "^/usr/lib/" "/lib/" merged "${real}")
  set(package "" PARENT_SCOPE)
  foreach(candidate ${real} ${merged} ${path})
    execute_process(COMMAND dpkg-query -S ${candidate} RESULT_VARIABLE status OUTPUT_VARIABLE found ERROR_QUIET)
    if(status EQUAL 0)
      string(REGEX REPLACE ":.*" "" found "${found}")
      set(package ${found} PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

set(executables)
foreach(program ${PROGRAMS})
  if(NOT EXISTS ${BUNDLE}/${program})
    message(FATAL_ERROR "${BUNDLE}/${program} is missing: build the programs first")
  endif()
  list(APPEND executables ${BUNDLE}/${program})
endforeach()

file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES ${executables}
  RESOLVED_DEPENDENCIES_VAR carried
  UNRESOLVED_DEPENDENCIES_VAR unresolved
  PRE_EXCLUDE_REGEXES ${hostLibraries})
if(unresolved)
  message(FATAL_ERROR "the programs link libraries this machine does not have: ${unresolved}")
endif()

foreach(program ${PROGRAMS})
  run(${STRIP} --remove-section=.comment -o ${top}/${program} ${BUNDLE}/${program})
  run(patchelf --set-rpath "$ORIGIN/lib" ${top}/${program})
endforeach()

# Each library under the name the programs ask for, its contents copied (not a link); the licence
# of the Debian package it comes from beside it, named after the package.
set(packages)
foreach(library ${carried})
  get_filename_component(soname ${library} NAME)
  get_filename_component(real ${library} REALPATH)
  run(${CMAKE_COMMAND} -E copy ${real} ${top}/lib/${soname})
  run(patchelf --set-rpath "$ORIGIN" ${top}/lib/${soname})
  owner(${library})
  if(NOT package)
    message(FATAL_ERROR "no Debian package holds ${library}: its licence is not known, so it cannot be carried")
  endif()
  run(dpkg-query -W -f=${package}\ \${Version} ${package})
  list(APPEND packages "${output}")
  string(REGEX REPLACE ":.*" "" plain "${package}")  # without its architecture
  if(EXISTS /usr/share/doc/${plain}/copyright)
    configure_file(/usr/share/doc/${plain}/copyright ${top}/licences/${plain} COPYONLY)
  else()
    message(FATAL_ERROR "no copyright file of ${plain}, which holds ${soname}: it cannot be carried")
  endif()
endforeach()
list(REMOVE_DUPLICATES packages)

# What the carried files ask of the machine: the libraries they name that are not carried, and the
# newest symbol versions of glibc and libstdc++ they need (the oldest library that will do).
set(needed)
set(glibc 0)
set(glibcxx 0)
file(GLOB binaries ${top}/lib/*)
foreach(binary ${executables} ${binaries})
  run(objdump -p ${binary})
  string(REGEX MATCHALL "NEEDED +[^\n]+" names "${output}")
  foreach(n ${names})
    string(REGEX REPLACE "NEEDED +" "" n "${n}")
    if(NOT EXISTS ${top}/lib/${n})
      list(APPEND needed ${n})
    endif()
  endforeach()
  string(REGEX MATCHALL "GLIBC_[0-9.]+" versions "${output}")
  foreach(v ${versions})
    string(REPLACE "GLIBC_" "" v ${v})
    if(v VERSION_GREATER glibc)
      set(glibc ${v})
    endif()
  endforeach()
  string(REGEX MATCHALL "GLIBCXX_[0-9.]+" versions "${output}")
  foreach(v ${versions})
    string(REPLACE "GLIBCXX_" "" v ${v})
    if(v VERSION_GREATER glibcxx)
      set(glibcxx ${v})
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES needed)
list(SORT needed)
# libstdc++'s symbol versions by the GCC release that brought them.
set(gcc "")
foreach(pair "3.4.28 10" "3.4.29 11" "3.4.30 12" "3.4.31 13" "3.4.32 13.2" "3.4.33 14")
  string(REPLACE " " ";" pair "${pair}")
  list(GET pair 0 v)
  list(GET pair 1 g)
  if(glibcxx VERSION_EQUAL v)
    set(gcc " (GCC ${g})")
  endif()
endforeach()

# The same libraries by the Debian packages that hold them on this machine, and GLX, which SDL opens
# at run time (no binary names it).
set(hostPackages libgl1)
execute_process(COMMAND ldconfig -p OUTPUT_VARIABLE cache)
string(REPLACE "\n" ";" cache "${cache}")
foreach(line ${cache})
  if(line MATCHES "^[ \t]*([^ ]+) \\(libc6,x86-64[^)]*\\) => (.+)$" AND CMAKE_MATCH_1 IN_LIST needed)
    owner(${CMAKE_MATCH_2})
    if(package)
      list(APPEND hostPackages ${package})
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES hostPackages)
list(REMOVE_ITEM hostPackages libc6)
list(SORT hostPackages)

# Words in lines of at most 80 characters indented by four spaces; with a continuation (" \\"),
# a shell's command line over several lines, the later lines indented further.
function(wrap out continuation)
  set(text "")
  set(line "   ")
  set(indent "   ")
  if(continuation)
    set(indent "       ")
  endif()
  foreach(word ${ARGN})
    string(LENGTH "${line} ${word}${continuation}" length)
    if(length GREATER 80)
      string(APPEND text "${line}${continuation}\n")
      set(line "${indent}")
    endif()
    string(APPEND line " ${word}")
  endforeach()
  string(APPEND text "${line}")
  string(STRIP "${text}" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
set(desktop ${needed})
list(FILTER desktop EXCLUDE REGEX "^(ld-linux|libc|libm|libmvec|libpthread|libdl|librt|libresolv|libstdc\\+\\+|libgcc_s)\\.")
wrap(HOST_LIBRARIES "" ${desktop})
wrap(HOST_INSTALL " \\" sudo apt-get install ${hostPackages})
list(SORT packages)
string(REPLACE ";" "\n    " CARRIED_PACKAGES "${packages}")
set(GLIBC_MINIMUM ${glibc})
set(GLIBCXX_MINIMUM "${glibcxx}${gcc}")
configure_file(${TEXT} ${top}/README.txt @ONLY)
file(COPY ${BUNDLE}/Contents/Resources/TUNDRAS.XM DESTINATION ${top}/Contents/Resources)
file(COPY ${LICENSE} DESTINATION ${top})

set(times)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(times --mtime=@$ENV{SOURCE_DATE_EPOCH})
endif()
execute_process(
  COMMAND tar --sort=name --owner=0 --group=0 --numeric-owner --mode=u+rwX,go=rX ${times}
          --use-compress-program=gzip\ -9n -cf ${archive} -C ${stage} ${name}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tar could not write ${archive} (${status})")
endif()
file(REMOVE_RECURSE ${stage})
message(STATUS "Made ${archive}: glibc ${glibc}, libstdc++ GLIBCXX_${glibcxx}, carrying ${packages}")
