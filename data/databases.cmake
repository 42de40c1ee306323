# The definition databases of the default installation, built from CSV sources.
# brindle-defs writes each Jet 4 file with the database password of the
# DatabasePassword.txt setting, read from the file so that it never shows in
# a command line. A database is rebuilt only when its sources change, so a
# definition update the program has since downloaded survives a rebuild.

set(BRINDLE_DEFINITION_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/definitions)
set(BRINDLE_DATABASE_PASSWORD_FILE ${CMAKE_CURRENT_SOURCE_DIR}/settings/DatabasePassword.txt)
# The creation date stamped inside each database. Fixed, so that the same
# sources always give the same files.
set(BRINDLE_DATABASE_CREATED "2000-01-01T00:00:00Z" CACHE STRING
    "Creation date (ISO 8601) stamped into the default definition databases")

# The exclusion texts, plus the program folders themselves: the scanner never
# reports or removes the program's own files. An installed copy's folders are
# /usr/share/brindle and each user's $XDG_DATA_HOME/brindle.
file(READ ${BRINDLE_DEFINITION_SOURCES}/badname.csv BRINDLE_EXCLUSIONS)
string(REPLACE "\"" "\"\"" BRINDLE_PROGRAM_DIR_CSV "${BRINDLE_PROGRAM_DIR}/")
string(APPEND BRINDLE_EXCLUSIONS "\"${BRINDLE_PROGRAM_DIR_CSV}\"\r\n\"/share/brindle/\"\r\n")
set(BRINDLE_EXCLUSIONS_CSV ${CMAKE_CURRENT_BINARY_DIR}/badname.csv)
file(CONFIGURE OUTPUT ${BRINDLE_EXCLUSIONS_CSV} CONTENT "${BRINDLE_EXCLUSIONS}" @ONLY NEWLINE_STYLE UNIX)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${BRINDLE_DEFINITION_SOURCES}/badname.csv)

# brindle_definition_database(FILE TABLE CSV)
# Each database is built once into the folder of pristine defaults, which the
# package installs, and copied from there into the program folder, where the
# program's own definition updates may replace it.
function(brindle_definition_database file table csv)
  set(pristine ${BRINDLE_DEFAULT_INSTALLATION_DIR}/${file})
  set(output ${BRINDLE_PROGRAM_DIR}/${file})
  add_custom_command(OUTPUT ${pristine}
    COMMAND brindle-defs create ${pristine} --password-file ${BRINDLE_DATABASE_PASSWORD_FILE}
            --created ${BRINDLE_DATABASE_CREATED} --table ${table} --csv ${csv}
    DEPENDS brindle-defs ${csv} ${BRINDLE_DATABASE_PASSWORD_FILE}
    COMMENT "Building ${file}" VERBATIM)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${pristine} ${output}
    DEPENDS ${pristine}
    COMMENT "Installing ${file} into the program folder" VERBATIM)
  set_property(GLOBAL APPEND PROPERTY BRINDLE_DEFAULT_DATABASE_FILES ${output})
  set_property(GLOBAL APPEND PROPERTY BRINDLE_PRISTINE_DATABASE_FILES ${pristine})
endfunction()

brindle_definition_database(DatabaseMain12.mdb Table1 ${BRINDLE_DEFINITION_SOURCES}/DatabaseMain12.csv)
brindle_definition_database(badname.mdb badname ${BRINDLE_EXCLUSIONS_CSV})
brindle_definition_database(RegBase.mdb table1 ${BRINDLE_DEFINITION_SOURCES}/RegBase.csv)

get_property(BRINDLE_DEFAULT_DATABASE_FILES GLOBAL PROPERTY BRINDLE_DEFAULT_DATABASE_FILES)
get_property(BRINDLE_PRISTINE_DATABASE_FILES GLOBAL PROPERTY BRINDLE_PRISTINE_DATABASE_FILES)
add_custom_target(brindle_default_databases ALL
  DEPENDS ${BRINDLE_DEFAULT_DATABASE_FILES} ${BRINDLE_PRISTINE_DATABASE_FILES})
