/*
 * Pins the full text of the refusal to run as root, with the given reason placed between its fixed
 * opening and the advice.
 */
#include <gtest/gtest.h>

#include "Kindler.Sistema.h"

namespace {

TEST(KindlerSystemTextTest, RefusalNamesRootAndTheWayToInstallInstead) {
  EXPECT_EQ(RecusaComoAdministrador("a pasta /opt/veltra/nfce/ pode ser alterada por qualquer usuário"),
            "o emissor não foi iniciado como root porque a pasta /opt/veltra/nfce/ pode ser alterada por qualquer "
            "usuário. Instale o serviço com -user=<usuário do emissor> ou deixe a pasta e o emissor só com o root.");
}

}  // namespace
