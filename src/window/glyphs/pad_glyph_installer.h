#pragma once

class ControlPad;

// Makes the pad's 24 drawn keys paint their symbols in place of their
// captions: in the button's text colour of the active theme (Power and
// Record in red), measured from the button's whole face, following the
// button when it is pressed.
void Install_Pad_Glyphs(ControlPad& pad);
