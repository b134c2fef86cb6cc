#include "fishing/game_rights.h"

const wchar_t kGameElevatedMessage[] =
    L"游戏正以管理员身份运行，Windows 会拦截 Fenwater 发给它的按键和鼠标点击，钓鱼无法进行。\r\n"
    L"请关闭 Fenwater，右键点击 Fenwater.exe，选择“以管理员身份运行”，然后重新初始化。";
