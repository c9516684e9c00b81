#pragma once

// The database service Kindler's service waits for when the install names none: the one the
// issuer uses on each system, under the name its installer gives it there.
const char* ServicoBancoPadrao();
