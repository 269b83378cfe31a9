/*
 * Gives store tests a disposable folder, byte-exact file access and a way to run code in a
 * separate process. A forked child sends its result back as text through a pipe, and the parent
 * collects it until the pipe closes. Setup failures in the parent are thrown, while failures in
 * the child come back inside the returned string.
 */
#include "tests/platform/store/store_test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace fb::testing {
namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "farebox-store-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's writable buffer, and
    // pattern holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overloads keep file system errors from throwing out of a destructor.
    std::error_code ec;
    // Tests may leave folders read-only; make them removable again first.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    // A folder is visited before its contents, so its permissions are widened before increment
    // tries to enter it.
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path_, ec);
}

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string run_in_child(const std::function<std::string()>& body, bool as_unprivileged) {
    int fds[2];
    if (pipe(fds) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    const pid_t pid = fork();
    if (pid < 0) throw std::system_error(errno, std::generic_category(), "fork");
    if (pid == 0) {
        close(fds[0]);
        std::string result;
        try {
            constexpr uid_t kNobody = 65534;
            // The group goes first: once setuid has given up root, setgid would be refused.
            if (as_unprivileged && geteuid() == 0 &&
                (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
                result = "exception: could not switch to the nobody user";
            } else {
                result = body();
            }
        } catch (const std::exception& e) {
            result = std::string("exception: ") + e.what();
        }
        size_t written = 0;
        // write may take only part of the data, so it is repeated from where it stopped.
        while (written < result.size()) {
            const ssize_t n = write(fds[1], result.data() + written, result.size() - written);
            if (n <= 0) break;
            written += static_cast<size_t>(n);
        }
        _exit(0);  // no destructors, atexit handlers or test framework teardown in the child
    }
    // While the parent holds a write end open, the read loop below would never see the end of the
    // data.
    close(fds[1]);
    std::string output;
    char buffer[4096];
    ssize_t n;
    // Drain the pipe before waitpid, or a child with more output than the pipe can hold would
    // block while the parent waits for it.
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) output = "child failed: " + output;
    return output;
}

}  // namespace fb::testing
