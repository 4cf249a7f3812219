# AMBRELO_SANITIZE=address,undefined or thread applies to everything built.
if(AMBRELO_SANITIZE)
  add_compile_options(-fsanitize=${AMBRELO_SANITIZE} -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${AMBRELO_SANITIZE})
  if(AMBRELO_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()

# Fuzzing builds instrument every target for coverage; only the fuzz targets
# themselves link the libFuzzer driver.
if(AMBRELO_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
