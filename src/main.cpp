// Pelmora: a 3D program launcher for the Linux desktop.
#include "app/pelmora.h"

int main(int argc, char **argv)
{
    return pelmora_main(argc, argv);
}
