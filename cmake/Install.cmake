# The resources folder the programs find beside themselves
# (GetResourceFolderForProgram): <prefix>/share/quorrimark/ for a program
# installed in <prefix>/bin/, and <build>/share/quorrimark/ for the programs
# built one folder below the build folder. The build tree's folder links to
# the sources and build outputs, so it is never stale.

set(TESLOOM_RESOURCE_DIR ${PROJECT_BINARY_DIR}/share/quorrimark)
file(MAKE_DIRECTORY ${TESLOOM_RESOURCE_DIR}/JSON)
foreach(entry
    "Schematron=${PROJECT_SOURCE_DIR}/resources/Schematron"
    "xs3p=${PROJECT_SOURCE_DIR}/resources/xs3p"
    "icons=${PROJECT_SOURCE_DIR}/resources/icons"
    "Schemas=${TESLOOM_SCHEMAS_DIR}"
    "Java=${PROJECT_BINARY_DIR}/Java")
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 name)
  list(GET pair 1 target)
  file(CREATE_LINK ${target} ${TESLOOM_RESOURCE_DIR}/${name} SYMBOLIC)
endforeach()

# cmake --install: the programs into bin/, the resources beside them.
install(TARGETS Quorri RUNTIME DESTINATION bin COMPONENT quorri)
if(TARGET TesloomApp)
  install(TARGETS TesloomApp RUNTIME DESTINATION bin COMPONENT app)
endif()
set(resources share/quorrimark)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/Schematron ${PROJECT_SOURCE_DIR}/resources/xs3p
        DESTINATION ${resources} COMPONENT quorri)
if(TARGET TesloomApp)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/icons DESTINATION ${resources} COMPONENT app)
endif()
install(DIRECTORY ${TESLOOM_SCHEMAS_DIR}/ DESTINATION ${resources}/Schemas COMPONENT quorri)
install(DIRECTORY DESTINATION ${resources}/JSON COMPONENT quorri)
install(FILES ${TESLOOM_OWN_JAVA_ARCHIVE} DESTINATION ${resources}/Java COMPONENT quorri)
