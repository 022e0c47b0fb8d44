// Clients that a web server on 127.0.0.1 must withstand, for the tests:
// another local site's page and clients that send their request slowly.
// Both run on a thread of their own until stopped, and never longer than
// kHostileMaxMs; all traffic stays on the loopback.
//
//   OtherSite other;
//   ASSERT_TRUE(OtherSiteStart(&other, "<!DOCTYPE html>..."));
//   browser.Open("http://127.0.0.1:" + std::to_string(other.port) + "/", &err);
//   OtherSiteStop(&other);
#pragma once

#include <atomic>
#include <string>
#include <thread>

constexpr int kHostileMaxMs = 120000;

// A second small web server on a port of its own: every GET gets the page
// (text/html), then the connection is closed.
struct OtherSite {
    unsigned port = 0;
    std::atomic<unsigned> served{0};  // pages sent
    int listenFd = -1;
    std::atomic<bool> isStopping{false};
    std::thread thread;
};
bool OtherSiteStart(OtherSite *site, const std::string &page);
void OtherSiteStop(OtherSite *site);

// count connections to 127.0.0.1:port, each sending the next byte of a
// request head that never ends once a second; one the server ends is made
// anew at the next second. With isAfterAnswer, each connection first sends
// a whole GET / and waits for its answer, so the slow head is its second.
// With a head given, each connection sends that head whole at once, then
// the bytes of body over and over, one a second.
struct SlowClients {
    bool isAfterAnswer = false;
    std::string head, body;
    std::atomic<unsigned> ended{0};  // connections the server ended
    // of them, those whose first answer came before the second byte of
    // their body went, and those whose first answer had this status
    std::atomic<unsigned> answeredAtOnce{0};
    int status = 0;
    std::atomic<unsigned> answeredWithStatus{0};
    // and those ended with no answer before their second byte went (a
    // server that sheds connections still waiting for their head)
    std::atomic<unsigned> shutAtOnce{0};
    std::atomic<bool> isStopping{false};
    std::thread thread;
};
void SlowClientsStart(SlowClients *clients, unsigned port, unsigned count);
void SlowClientsStop(SlowClients *clients);
