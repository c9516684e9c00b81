// The locale is made with glibc's localedef and found through LOCPATH, which Windows does not have.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string_view>

#include "Json.Escritor.h"
#include "ProcessoFilho.h"
#include "TempDir.h"
#include "platform/Platform.Paths.h"

namespace {

// The process's numbers written with a decimal comma while it lives. The locale is made for the
// test with localedef, from a definition of that one category (so no locale data need be
// installed), and found through LOCPATH.
class NumerosComVirgula {
 public:
  NumerosComVirgula() {
    WriteWholeFile(pasta_ / "virgula.def",
                   "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\ngrouping 3;3\nEND LC_NUMERIC\n");
    // It warns, with exit code 1, of every category the definition leaves out.
    ProcessoFilho localedef("/usr/bin/localedef", {"-c", "-i", platform::Utf8FromPath(pasta_ / "virgula.def"),
                                                   platform::Utf8FromPath(pasta_ / "virgula")});
    localedef.EsperaTermino(std::chrono::seconds(30));
    setenv("LOCPATH", pasta_.path().c_str(), 1);
    ativa_ = std::setlocale(LC_NUMERIC, "virgula") != nullptr;
  }
  ~NumerosComVirgula() {
    std::setlocale(LC_NUMERIC, anterior_.c_str());
    unsetenv("LOCPATH");
  }

  bool Ativa() const { return ativa_ && std::string_view(std::localeconv()->decimal_point) == ","; }

 private:
  TempDir pasta_;
  std::string anterior_ = std::setlocale(LC_NUMERIC, nullptr);
  bool ativa_ = false;
};

TEST(JsonWriting, NumberDoesNotDependOnTheProcessLocale) {
  NumerosComVirgula virgula;
  ASSERT_TRUE(virgula.Ativa()) << "localedef made no locale with a decimal comma";
  EXPECT_EQ(FormataNumeroJson(2.5), "2.5");
}

}  // namespace
