#!/usr/bin/env bash
# The main job: Oriel watching the stand-in issuer in a demo folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"
echo "Built. The monitor is not in the build yet; this command will lay out demo/ and start Oriel there."
