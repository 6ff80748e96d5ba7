// Link check of one layer: linked with every object of the layer and of the layers it may
// use, this program builds only when nothing in them calls a higher layer.
int main()
{
    return 0;
}
