#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TempDir.h"
#include "foundation/Util.Implantacao.h"

namespace {

// Which settings a program reads, from the files that exist beside it and in the system's place.
struct LocalCase {
  const char* name;
  bool besideExists;
  bool systemExists;
  const char* expected;  // "beside" or "system"
};

class ImplantacaoLocationTest : public testing::TestWithParam<LocalCase> {};

TEST_P(ImplantacaoLocationTest, PrefersTheFileBesideTheExecutableThenTheSystems) {
  const LocalCase& c = GetParam();
  TempDir dir;
  std::filesystem::create_directories(dir / "programas");
  std::filesystem::create_directories(dir / "etc");
  const std::filesystem::path beside = dir / "programas" / kNomeArquivoImplantacao;
  const std::filesystem::path system = dir / "etc" / kNomeArquivoImplantacao;
  if (c.besideExists) WriteWholeFile(beside, "[API]\n");
  if (c.systemExists) WriteWholeFile(system, "[API]\n");
  EXPECT_EQ(ArquivoImplantacao(dir / "programas", system), std::string(c.expected) == "beside" ? beside : system);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImplantacaoLocationTest,
                         testing::Values(LocalCase{"BesideOnly", true, false, "beside"},
                                         LocalCase{"Both", true, true, "beside"},
                                         LocalCase{"SystemOnly", false, true, "system"},
                                         // The absence is then reported for the file beside it.
                                         LocalCase{"Neither", false, false, "beside"}),
                         [](const testing::TestParamInfo<LocalCase>& caso) { return std::string(caso.param.name); });

}  // namespace
