#pragma once

// The keys the controllers react to; the view maps its own key codes onto these.
enum class TTecla { Enter, Escape, Delete, Outra };
