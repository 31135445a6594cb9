// The "uiGallery" scene: every widget of the toolkit on one screen, laid out as a garage screen
// would be, for looking at the toolkit, its fonts and its languages in one place.
#pragma once

namespace engine {
class Runtime;
}

namespace engine::ui {
void RegisterUiGallery(engine::Runtime& rt);
}  // namespace engine::ui

namespace engine {
using ui::RegisterUiGallery;
}  // namespace engine
