# Makes the portable archive OUT/paperlantern-VERSION-linux-x86_64.tar.gz, one folder
# paperlantern-VERSION/ holding the bundle (the programs, stripped, and Contents/Resources/TUNDRAS.XM),
# README.txt (how to run it, what it needs) and LICENSE.
#
# Run through a build's make-archive.cmake, which sets BUNDLE (the build's bundle folder), PROGRAMS
# (their file names in it), VERSION, TEXT (README.txt), LICENSE, STRIP and OUT.
#
# Every entry is owned by root and readable by everyone (programs and folders also searchable), the
# umask of whoever made it notwithstanding, so any user can run it wherever it is unpacked. With
# SOURCE_DATE_EPOCH set, every entry has that time and the archive is the same from run to run.
cmake_minimum_required(VERSION 3.16)

set(name paperlantern-${VERSION})
set(archive ${OUT}/${name}-linux-x86_64.tar.gz)
set(stage ${OUT}/archive-stage)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage}/${name}/Contents/Resources)

foreach(program ${PROGRAMS})
  if(NOT EXISTS ${BUNDLE}/${program})
    message(FATAL_ERROR "${BUNDLE}/${program} is missing: build the programs first")
  endif()
  execute_process(COMMAND ${STRIP} -o ${stage}/${name}/${program} ${BUNDLE}/${program} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot strip ${BUNDLE}/${program} (${status})")
  endif()
endforeach()
file(COPY ${BUNDLE}/Contents/Resources/TUNDRAS.XM DESTINATION ${stage}/${name}/Contents/Resources)
file(COPY ${TEXT} ${LICENSE} DESTINATION ${stage}/${name})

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
message(STATUS "Made ${archive}")
