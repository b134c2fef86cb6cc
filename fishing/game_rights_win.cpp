#include "fishing/game_rights_win.h"

#include <vector>

namespace {

// The integrity level of a token: the last sub-authority of its mandatory label's SID.
bool IntegrityOfToken(HANDLE token, uint32_t& level) {
    DWORD size = 0;
    GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &size);
    if (size < sizeof(TOKEN_MANDATORY_LABEL)) return false;
    std::vector<unsigned char> buf(size);
    if (!GetTokenInformation(token, TokenIntegrityLevel, buf.data(), size, &size)) return false;
    PSID sid = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buf.data())->Label.Sid;
    if (!sid || !IsValidSid(sid)) return false;
    const UCHAR count = *GetSidSubAuthorityCount(sid);
    if (count == 0) return false;
    level = *GetSidSubAuthority(sid, count - 1);
    return true;
}

bool IntegrityOfProcess(HANDLE process, uint32_t& level) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return false;
    const bool ok = IntegrityOfToken(token, level);
    CloseHandle(token);
    return ok;
}

}  // namespace

GameRightsProbe ProbeGameRights(HWND game) {
    GameRightsProbe p;
    if (!game || !IsWindow(game)) return p;
    p.ownLevelKnown = IntegrityOfProcess(GetCurrentProcess(), p.ownLevel);

    DWORD pid = 0;
    GetWindowThreadProcessId(game, &pid);
    // Limited query rights are granted across integrity levels; the token itself may still be
    // closed to a lower level, and then the message below decides.
    if (HANDLE process = pid ? OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid) : nullptr) {
        p.gameLevelKnown = IntegrityOfProcess(process, p.gameLevel);
        CloseHandle(process);
    }
    if (p.ownLevelKnown && p.gameLevelKnown) return p;

    static const UINT probe = RegisterWindowMessageW(L"Fenwater.RightsProbe");
    if (!probe) return p;
    DWORD_PTR result = 0;
    SetLastError(ERROR_SUCCESS);
    p.messageSent = true;
    p.messageDelivered =
        SendMessageTimeoutW(game, probe, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, 1000, &result) != 0;
    p.messageError = p.messageDelivered ? 0 : GetLastError();
    return p;
}

bool GameWindowRunsElevated(HWND game) { return GameRunsElevated(ProbeGameRights(game)); }
