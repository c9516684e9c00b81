/*
 * Loads the system's math library and looks up one symbol it has and one it lacks, then checks
 * that loading an absent library throws an error naming it.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/Platform.SharedLibrary.h"

TEST(SharedLibraryTest, LoadedWhenPresentAndNamedWhenMissing) {
  const platform::SharedLibrary matematica("libm.so.6");
  EXPECT_NE(matematica.Symbol("cos"), nullptr);
  EXPECT_EQ(matematica.Symbol("oriel_funcao_que_nao_existe"), nullptr);
  try {
    platform::SharedLibrary ausente("liboriel-ausente.so");
    ADD_FAILURE() << "a missing library loaded";
  } catch (const std::runtime_error& erro) {
    EXPECT_NE(std::string(erro.what()).find("liboriel-ausente.so"), std::string::npos) << erro.what();
  }
}
