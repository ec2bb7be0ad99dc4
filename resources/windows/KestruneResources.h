/* Resource ids of kestrune.exe, shared by its resource script and its code. */
#ifndef KESTRUNE_RESOURCES_H
#define KESTRUNE_RESOURCES_H

/* The application icon: the lowest id, so Explorer and the task switcher
 * take it for the program's own. */
#define KESTRUNE_ICON_ID 1

#endif
