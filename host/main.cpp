#include <cstdio>

int main(int argc, char** argv)
{
    std::puts("vqforms");
    return 0;
}
