// User buttons: buttons and labels that scripts put on any control-panel page with the button
// command, placed explicitly or by the layout cursor, or generated from the short panel language.
#pragma once
#include <string>

#include "ui/panel/panel_objects.h"

enum {
    USER_BUTTON_ONCE = 1, USER_BUTTON_LABEL = 4, USER_BUTTON_REMOVE = 8, USER_BUTTON_UNIQUE = 16,
    USER_BUTTON_REMOVE_QUIETLY = 128
};

struct UserButton {
    UserButton* next;
    UserButton* prev;
    short id;
    unsigned short flags;
    unsigned char enabled;
    std::string command;
    PanelObject* object;
};

struct UserButtonLayout {
    char blank = '_';
    double hspace = 5, vspace = 5, nbuttons = 4, height = 10;
    double x = 0, y = 0, saved_x = 0, saved_y = 0;
    double column_width() const { return (160 - (nbuttons + 1) * hspace) / nbuttons; }
};
extern UserButtonLayout user_button_layout;
extern UserButton* user_buttons_head;

void user_button_pressed(int id);
// Forgets every record, the id counter, the layout and the panel-language state (tests).
void reset_user_buttons();

void register_user_button_commands();
