// The least a program can do to update the controller: replays the requests that an update sent,
// one at a time on the hidraw node (write, poll, read), with the protocol's only pause, 100 ms
// before each block check. Its time is the reference for the program's own on the same node.
//
//   lockstep-client NODE REQUESTS   (REQUESTS: 64-byte reports, as gadget-controller keeps them)

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <thread>
#include <unistd.h>

int main (int argc, char* argv[])
{
    if (argc != 3)
        return 2;

    const int fd = ::open (argv[1], O_RDWR | O_CLOEXEC);
    std::ifstream requests (argv[2], std::ios::binary);
    unsigned char out[65] = { 0 }, in[64];
    int exchanges = 0;
    const auto start = std::chrono::steady_clock::now();

    while (fd >= 0 && requests.read (reinterpret_cast<char*> (out + 1), 64))
    {
        if (out[1] == 0xF0 && out[2] == 0x06) // the finish report: the controller would reboot
            break;

        if (out[2] == 0x05) // a block check comes 100 ms after the sum
            std::this_thread::sleep_for (std::chrono::milliseconds (100));

        pollfd p { fd, POLLIN, 0 };
        if (::write (fd, out, sizeof (out)) != (ssize_t) sizeof (out) || ::poll (&p, 1, 10000) != 1 || ::read (fd, in, sizeof (in)) != (ssize_t) sizeof (in))
        {
            std::fprintf (stderr, "lockstep-client: exchange %d failed\n", exchanges + 1);
            return 1;
        }

        ++exchanges;
    }

    std::printf ("lockstep-client: %d exchanges in %.3f s\n", exchanges,
                 std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    return fd >= 0 ? 0 : 1;
}
