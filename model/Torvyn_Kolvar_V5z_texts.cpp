// Text buffers of the model shared by the screens and the tasks.
#include "Torvyn_Kolvar_V5z_texts.h"

char s2896__0004_str[9];
char s1177__0004_str[15];
char s2705__0004_str[9];
char s37146__0004_str[13];
char s38476__0002_str[13];
char s38609__0002_str[41];

S_String s2896__0004 = {sizeof s2896__0004_str, s2896__0004_str};
S_String s1177__0004 = {sizeof s1177__0004_str, s1177__0004_str};
S_String s2705__0004 = {sizeof s2705__0004_str, s2705__0004_str};
S_String s37146__0004 = {sizeof s37146__0004_str, s37146__0004_str};
S_String s38476__0002 = {sizeof s38476__0002_str, s38476__0002_str};
S_String s38609__0002 = {sizeof s38609__0002_str, s38609__0002_str};
