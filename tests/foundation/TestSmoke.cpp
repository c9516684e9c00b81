/*
 * Checks that the program links and counts itself among running processes.
 */
#include <gtest/gtest.h>
#include "Util.Funcoes.h"
TEST(Smoke, Builds) { EXPECT_GE(TFuncoes::get().QuantidaProcessoRodando("foundation_tests"), 1); }
