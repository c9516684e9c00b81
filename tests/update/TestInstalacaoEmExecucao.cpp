// The installed issuer keeps running while its file is replaced and restored.
#include "InstalacaoTeste.h"

namespace {

INSTANTIATE_TEST_SUITE_P(Running, IssuerProgramTest, ::testing::Values(CasoEmissor{"oldRunning", true}),
                         [](const auto& caso) { return std::string(caso.param.Nome); });

}  // namespace
