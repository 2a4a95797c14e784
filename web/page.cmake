# The page's build, included by src/CMakeLists.txt so that the asset table can depend on it:
# npm ci into the build tree whenever the lock changes (the source tree never holds node_modules),
# tsc over every source, the esbuild bundle with its size budgets, the unit tests' bundle, the
# command client generated from the backend's descriptions and the demonstration documents
# generated from the seeder.
find_program(TESSEL_NODE node REQUIRED)
find_program(TESSEL_NPM npm REQUIRED)

set(page_source ${CMAKE_SOURCE_DIR}/web)
set(page_build ${CMAKE_BINARY_DIR}/web)
set(page_modules ${page_build}/node_modules)
set(page_dist ${page_build}/dist)

file(GLOB_RECURSE page_sources CONFIGURE_DEPENDS
  ${page_source}/src/*.ts ${page_source}/src/*.tsx ${page_source}/src/*.css ${page_source}/src/*.html)
file(GLOB_RECURSE page_tests CONFIGURE_DEPENDS ${page_source}/tests/*.ts)
# The shell's bridge scripts, injected into the page rather than imported by it.
file(GLOB bridge_sources CONFIGURE_DEPENDS ${page_source}/bridge/*.ts)
file(GLOB page_tools CONFIGURE_DEPENDS ${page_source}/tools/*.mjs)
# The case table the page's tests share with the backend's.
set(page_shared_rules ${CMAKE_SOURCE_DIR}/libs/service/tests/data/shared_rules.json)

add_custom_command(
  OUTPUT ${page_build}/npm-ci.stamp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${page_build}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page_source}/package.json
          ${page_source}/package-lock.json ${page_build}
  COMMAND ${TESSEL_NPM} ci --ignore-scripts --no-audit --no-fund --loglevel=error
  COMMAND ${CMAKE_COMMAND} -E touch ${page_build}/npm-ci.stamp
  WORKING_DIRECTORY ${page_build}
  DEPENDS ${page_source}/package.json ${page_source}/package-lock.json
  COMMENT "Installing the page's packages (npm ci)"
  VERBATIM)

# tsc reads the source tree's tsconfig, finding the packages in the build tree.
file(WRITE ${page_build}/tsconfig.json.in [=[{
  "extends": "@page_source@/tsconfig.json",
  "compilerOptions": {
    "baseUrl": ".",
    "paths": { "*": ["@page_modules@/*", "@page_modules@/@types/*"] },
    "typeRoots": ["@page_modules@/@types"]
  },
  "include": ["@page_source@/src", "@page_source@/bridge", "@page_source@/tests",
              "@page_source@/tools"]
}
]=])
configure_file(${page_build}/tsconfig.json.in ${page_build}/tsconfig.json @ONLY)

add_custom_command(
  OUTPUT ${page_build}/tsc.stamp
  COMMAND ${TESSEL_NODE} ${page_modules}/typescript/bin/tsc -p ${page_build}/tsconfig.json
  COMMAND ${CMAKE_COMMAND} -E touch ${page_build}/tsc.stamp
  DEPENDS ${page_build}/npm-ci.stamp ${page_source}/tsconfig.json ${page_sources} ${page_tests}
          ${bridge_sources} ${page_tools} ${page_shared_rules}
  COMMENT "Checking the page's types (tsc)"
  VERBATIM)

add_custom_command(
  OUTPUT ${page_build}/bundle.stamp
  COMMAND ${TESSEL_NODE} ${page_source}/tools/build_page.mjs --node-modules ${page_modules}
          --out ${page_dist}
  COMMAND ${CMAKE_COMMAND} -E touch ${page_build}/bundle.stamp
  DEPENDS ${page_build}/tsc.stamp ${page_sources} ${page_source}/tools/build_page.mjs
  COMMENT "Bundling the page (esbuild)"
  VERBATIM)

add_custom_command(
  OUTPUT ${page_build}/tests.stamp
  COMMAND ${TESSEL_NODE} ${page_source}/tools/build_tests.mjs --node-modules ${page_modules}
          --out ${page_build}/tests
  COMMAND ${CMAKE_COMMAND} -E touch ${page_build}/tests.stamp
  DEPENDS ${page_build}/tsc.stamp ${page_sources} ${page_tests} ${bridge_sources}
          ${page_shared_rules} ${page_source}/tools/build_tests.mjs
  COMMENT "Bundling the page's unit tests"
  VERBATIM)
add_custom_target(page_tests ALL DEPENDS ${page_build}/tests.stamp)

# The shell's bridge scripts, bundled one script each for the program to embed and inject.
set(bridge_dist ${page_build}/bridge)
add_custom_command(
  OUTPUT ${page_build}/bridge.stamp
  COMMAND ${TESSEL_NODE} ${page_source}/tools/build_bridge.mjs --node-modules ${page_modules}
          --out ${bridge_dist}
  COMMAND ${CMAKE_COMMAND} -E touch ${page_build}/bridge.stamp
  DEPENDS ${page_build}/tsc.stamp ${bridge_sources} ${page_source}/tools/build_bridge.mjs
  COMMENT "Bundling the shell's bridge scripts (esbuild)"
  VERBATIM)
set(tessel_bridge_stamp ${page_build}/bridge.stamp)

# The command descriptions as JSON, and the client written from them into the source tree.
add_executable(describe_commands ${CMAKE_CURRENT_SOURCE_DIR}/tools/describe_commands.cpp)
target_link_libraries(describe_commands PRIVATE tessel_app)
add_custom_target(page_client
  COMMAND describe_commands ${page_build}/commands.json
  COMMAND ${TESSEL_NODE} ${page_source}/tools/generate_client.mjs
          --descriptions ${page_build}/commands.json --out ${page_source}/src/backend/commands.ts
  COMMENT "Writing the page's command client from the command descriptions"
  VERBATIM)

# The demonstration documents the page's rich-text tests read, written into the source tree from
# what the seeder stores.
add_executable(seed_documents ${CMAKE_CURRENT_SOURCE_DIR}/tools/seed_documents.cpp)
target_link_libraries(seed_documents PRIVATE tessel_seeder tessel_store tessel_file tessel_time
                                             tessel_clock tessel_ids tessel_gocompat)
add_custom_target(page_demo_documents
  COMMAND ${TESSEL_NODE} ${page_source}/tools/generate_demo_documents.mjs
          --seed $<TARGET_FILE:seed_documents> --out ${page_source}/tests/data/demo_documents.ts
  DEPENDS seed_documents
  COMMENT "Writing the page's demonstration documents from the seeder"
  VERBATIM)

set(tessel_page_bundle_stamp ${page_build}/bundle.stamp)

if(TESSEL_BUILD_TESTS)
  add_test(NAME page_unit
           COMMAND ${TESSEL_NODE} ${page_source}/tools/run_tests.mjs --folder ${page_build}/tests)
  set_tests_properties(page_unit PROPERTIES LABELS unit TIMEOUT 120)
  add_test(NAME page_client_fresh
           COMMAND ${TESSEL_NODE} ${page_source}/tools/check_generated.mjs
                   --run $<TARGET_FILE:describe_commands> --generator client
                   --file ${page_source}/src/backend/commands.ts)
  set_tests_properties(page_client_fresh PROPERTIES LABELS unit TIMEOUT 60)
  add_test(NAME page_demo_documents_fresh
           COMMAND ${TESSEL_NODE} ${page_source}/tools/check_generated.mjs
                   --run $<TARGET_FILE:seed_documents> --generator demo-documents
                   --file ${page_source}/tests/data/demo_documents.ts)
  set_tests_properties(page_demo_documents_fresh PROPERTIES LABELS unit TIMEOUT 60)
  # The page's format and lint rules (web/biome.json): `biome format --write` in web/ mends the
  # format.
  add_test(NAME page_style
           COMMAND ${TESSEL_NODE} ${page_modules}/@biomejs/biome/bin/biome ci --colors=off
                   --config-path=${page_source} ${page_source})
  set_tests_properties(page_style PROPERTIES LABELS unit TIMEOUT 60)
endif()
