// Eroded: the surface is eaten away where the noise falls below a threshold, in the component's
// own colour.
#version 120
uniform sampler3D sampler3d;
uniform vec3 Offset;
uniform vec3 ComponentColour;
varying float LightIntensity;
varying vec3 MCposition;

void main() {
    vec4 n = texture3D(sampler3d, MCposition + Offset);
    float sum = (n.r + n.g + n.b + n.a) * 0.5;
    if (sum < 0.4) discard;
    gl_FragColor = vec4(ComponentColour * sum * LightIntensity, 1.0);
}
