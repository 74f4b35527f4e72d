#pragma once

// The program's style: the platform's own, except that the picture of a menu bar's
// overflow button is fetched when the button is first drawn, not when the menu bar is made.
// Fetching it meant reading a picture file of Qt's, for which Qt loads every image plug-in
// installed: on the way to the main menu, for a button that a menu of two entries never
// shows. Installed once, after the application object and before the first window.
void installProgramStyle();
