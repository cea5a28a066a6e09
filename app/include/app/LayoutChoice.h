#pragma once
// The remembered layout of Export sound… (stereo, quad, 5.1, 7.1, AmbiX of the first to third
// order), kept with the user's preferences under $XDG_CONFIG_HOME/quorvel/.

#include "render/Layout.h"

render::Layout LoadLayoutChoice();
void SaveLayoutChoice(render::Layout layout);
