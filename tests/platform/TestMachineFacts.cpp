/*
 * Feeds sample system files and unit states to the functions that report facts about a Linux
 * machine. The file readers take a path, so their tests write their own text to a temporary folder
 * and check what is made of it, including text that lacks the wanted entry. The percentage and
 * service state tests need no files and run tables of inputs with expected results.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/Platform.Machine.Posix.h"
#include "platform/Platform.Services.Posix.h"
#include "TempDir.h"

namespace {

TEST(OperatingSystemNameTest, ReadsThePrettyNameElseTheName) {
  TempDir pasta;
  // PRETTY_NAME wins although NAME comes first. Quotes of either kind are removed, and so is a
  // backslash before an inner quote. With neither key the result is empty, not an error.
  const struct {
    std::string Conteudo;
    std::string Esperado;
  } casos[] = {
      {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "Debian GNU/Linux 12 (bookworm)"},
      {"NAME=Alpine\n", "Alpine"},
      {"PRETTY_NAME='Um \\\"sistema\\\"'\n", "Um \"sistema\""},
      {"ID=debian\n", ""}};
  for (const auto& caso : casos) {
    WriteWholeFile(pasta / "os-release", caso.Conteudo);
    EXPECT_EQ(platform::OperatingSystemName(pasta / "os-release"), caso.Esperado) << caso.Conteudo;
  }
  EXPECT_THROW(platform::OperatingSystemName(pasta / "faltando"), std::runtime_error);
}

TEST(CpuModelNameTest, TakesTheFirstProcessorsModelAndIsEmptyWithoutOne) {
  TempDir pasta;
  // The blanks after the first model must be trimmed, and the second processor's model must not
  // replace it.
  WriteWholeFile(pasta / "cpuinfo",
                 "processor\t: 0\nmodel name\t: Processador A  \n\nprocessor\t: 1\nmodel name\t: Processador B\n");
  EXPECT_EQ(platform::CpuModelName(pasta / "cpuinfo"), "Processador A");
  WriteWholeFile(pasta / "cpuinfo", "processor\t: 0\nHardware\t: placa\n");
  EXPECT_EQ(platform::CpuModelName(pasta / "cpuinfo"), "");
  EXPECT_THROW(platform::CpuModelName(pasta / "faltando"), std::runtime_error);
}

TEST(CpuTimesTest, BusyTimeLeavesOutIdleAndWaitingForTheDisk) {
  TempDir pasta;
  // The total is 100+20+30+400+50+6+4 = 610. Idle 400 and disk wait 50 are left out of the busy
  // time, which gives 160. The cpu0 line must not be added in.
  WriteWholeFile(pasta / "stat", "cpu  100 20 30 400 50 6 4 0 0 0\ncpu0 1 2 3 4\n");
  const platform::CpuTimes tempos = platform::ReadCpuTimes(pasta / "stat");
  EXPECT_EQ(tempos.total, 610u);
  EXPECT_EQ(tempos.busy, 160u);
  WriteWholeFile(pasta / "stat", "intr 1 2 3\n");
  EXPECT_THROW(platform::ReadCpuTimes(pasta / "stat"), std::runtime_error);
}

TEST(CpuUsagePercentTest, IsTheBusyShareBetweenTwoSamples) {
  // Busy comes first in each pair, then total. From {100, 1000} to {101, 1003} one unit of three
  // was busy, so 33. A total that did not move would divide by zero and one that went back has no
  // meaningful share; both give 0.
  const struct {
    platform::CpuTimes Antes, Depois;
    int Esperado;
  } casos[] = {{{100, 1000}, {150, 1100}, 50}, {{100, 1000}, {100, 1100}, 0}, {{100, 1000}, {200, 1100}, 100},
               {{100, 1000}, {101, 1003}, 33}, {{100, 1000}, {100, 1000}, 0}, {{100, 1000}, {90, 900}, 0}};
  for (const auto& caso : casos)
    EXPECT_EQ(platform::CpuUsagePercent(caso.Antes, caso.Depois), caso.Esperado)
        << caso.Depois.busy << "/" << caso.Depois.total;
}

TEST(ServiceStateOfUnitTest, ReadsTheUnitsStatesAsAServiceState) {
  using platform::ServiceState;
  // A unit that is not found is NotInstalled although its activity reads inactive, while a masked
  // one is Stopped. Activating and deactivating give Unknown, and an unrecognised activity gives
  // NotInstalled even for a loaded unit.
  const struct {
    std::string_view Carga, Atividade;
    ServiceState Esperado;
  } casos[] = {{"loaded", "active", ServiceState::Running},       {"loaded", "reloading", ServiceState::Running},
               {"loaded", "inactive", ServiceState::Stopped},     {"loaded", "failed", ServiceState::Stopped},
               {"masked", "inactive", ServiceState::Stopped},     {"loaded", "activating", ServiceState::Unknown},
               {"loaded", "deactivating", ServiceState::Unknown}, {"not-found", "inactive", ServiceState::NotInstalled},
               {"loaded", "estranho", ServiceState::NotInstalled}};
  for (const auto& caso : casos)
    EXPECT_EQ(platform::ServiceStateOfUnit(caso.Carga, caso.Atividade), caso.Esperado)
        << caso.Carga << " " << caso.Atividade;
}

}  // namespace
