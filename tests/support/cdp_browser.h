// Debian's chromium, headless, driven through its DevTools protocol over
// the pipe it reads on fd 3 and writes on fd 4 (--remote-debugging-pipe):
// its pages (one session attached to each), their screenshots, mouse and
// keyboard input, and JavaScript.
//
//   CdpBrowser b;
//   ASSERT_TRUE(b.Start(&err)) << err;
//   ASSERT_TRUE(b.Open("http://127.0.0.1:PORT/", &err)) << err;
//   nlohmann::json n = b.Eval("document.title");
//   b.MouseDown(100, 500); b.MouseUp(100, 500);
//   std::vector<U8> rgb; b.Capture(0, 0, 640, 480, &rgb);
//   const int second = b.OpenPage("http://127.0.0.1:PORT/", &err);  // now the one driven
//   b.Select(0); ... b.ClosePage(second);
#pragma once

#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform_types.h"

// Where the browser is, and the flags it runs with.
constexpr const char *CDP_CHROMIUM = "/usr/bin/chromium";

class CdpBrowser {
  public:
    CdpBrowser() = default;
    ~CdpBrowser();  // closes the browser, removes its profile folder
    CdpBrowser(const CdpBrowser &) = delete;
    CdpBrowser &operator=(const CdpBrowser &) = delete;

    // Starts the browser with a fresh profile and attaches to its page,
    // whose viewport is width x height at one device pixel a CSS pixel.
    bool Start(std::string *err, int width = 900, int height = 800);
    // Loads url in the page driven and waits until the document has loaded.
    bool Open(const std::string &url, std::string *err);
    // A new page (a tab) at url, which becomes the one driven; its number
    // (the first page is 0), -1 with a message in err.
    int OpenPage(const std::string &url, std::string *err);
    // The page that the calls below drive.
    void Select(int page);
    // Closes a page as its tab is closed (not the one driven).
    bool ClosePage(int page);
    // A command on the page; its "result", or {"error": ...}.
    nlohmann::json Call(const std::string &method, const nlohmann::json &params = nlohmann::json::object(),
                        int timeoutMs = 10000);
    // The value of a JavaScript expression (promises awaited); null on an
    // exception, whose text goes to *err when given.
    nlohmann::json Eval(const std::string &expression, std::string *err = nullptr);

    // The browser's main process.
    pid_t Pid() const { return m_pid; }
    // Its processes of a type ("renderer", "utility", ...), by their
    // --type= flag.
    std::vector<pid_t> Processes(const std::string &type) const;

    void MouseDown(double x, double y);
    void MouseUp(double x, double y);
    // A key of the keyboard by its character ("1" ... "9").
    void KeyDown(char key);
    void KeyUp(char key);

    // The page's pixels in the CSS box (x, y, w, h) as 8-bit RGB, row by row.
    bool Capture(double x, double y, int w, int h, std::vector<U8> *pRgb, std::string *err = nullptr);
    // The whole viewport as PNG bytes.
    bool CapturePng(std::vector<U8> *pPng);

  private:
    bool send(const nlohmann::json &message);
    // The answer to command id, other messages skipped; null on time-out.
    nlohmann::json await(int id, int timeoutMs);
    nlohmann::json callOn(const std::string &session, const std::string &method, const nlohmann::json &params,
                          int timeoutMs);
    // Attaches to a target; its session, "" on failure.
    std::string attach(const std::string &target);

    pid_t m_pid = -1;
    int m_toBrowser = -1;
    int m_fromBrowser = -1;
    int m_nextId = 1;
    std::string m_rx;
    std::string m_session;  // of the page driven
    std::vector<std::string> m_sessions, m_targets;
    int m_width = 0, m_height = 0;
    std::string m_profile;
};

// base64 text as bytes (no checks beyond the alphabet).
std::vector<U8> CdpBase64Decode(const std::string &text);
