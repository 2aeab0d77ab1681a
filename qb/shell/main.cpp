// Program entry of tav_ui: parses the command line, starts the model engine and runs the console.
#include <cstdio>

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    std::fprintf(stderr, "tav_ui 12.2: the console is not built yet.\n");
    return 0;
}
