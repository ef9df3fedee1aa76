#pragma once

#include <QIcon>

// The signs of the step controls, drawn rather than written: a font may
// lack ◀ or ▶▶, a drawing needs none, nor an image plugin. Drawn at the
// size and pixel ratio asked, in the palette's button text colour (the
// disabled one for a disabled button).
enum class TStepSign { Previous, Next, Play, Pause };

QIcon StepIcon(TStepSign sign);
