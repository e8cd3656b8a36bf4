// The select command: component hover texts and click commands over the view, the flex preview,
// and the glyph scale and edit-callback settings it shares with edit mode.
#pragma once

// One entry per component slot; either string may be null.
struct SelectionAction {
    char* command;
    char* hover_text;
};
extern SelectionAction* selection_action;
extern int selection_action_count;
extern int select_mode;          // 0 off, 3 flex preview, 4 component selection
extern int selected_component;   // under the pointer in mode 4, -1 none
extern unsigned char select_pass_to_view;

void mouseMoveSelect(int x, int y);
void mouseUpDownSelect(int button, int state, int x, int y);
void mouseDragSelect(int x, int y);
void mouseMoveBFACF(int x, int y);
void mouseUpDownBFACF(int button, int state, int x, int y);
void register_select_commands();
