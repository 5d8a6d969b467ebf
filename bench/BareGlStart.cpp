// The start-up benchmark's reference: a bare SDL2 program that opens a window of the game's size with an OpenGL
// context and presents one cleared frame.

#include <SDL.h>
#include <SDL_opengl.h>

int main(int argc, char** argv)
{
    const int nWidth = argc > 2 ? SDL_atoi(argv[1]) : 1024;
    const int nHeight = argc > 2 ? SDL_atoi(argv[2]) : 768;
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window* pWindow = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, nWidth, nHeight,
                                           SDL_WINDOW_OPENGL);
    if (pWindow == nullptr)
        return 1;
    SDL_GLContext context = SDL_GL_CreateContext(pWindow);
    if (context == nullptr)
        return 1;
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(pWindow);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(pWindow);
    SDL_Quit();
    return 0;
}
