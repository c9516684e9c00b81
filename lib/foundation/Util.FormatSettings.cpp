/*
 * Holds one TFormatSettings for the whole process, created on first use.
 */
#include "foundation/Util.FormatSettings.h"

TFormatSettings& FormatSettings() {
  static TFormatSettings settings;
  return settings;
}
